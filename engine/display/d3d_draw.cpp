/*
 * d3d_draw.cpp - texture graphs drawn through Direct3D: plain, stretched
 * (and mirrored) and four-corner quads, each piece two pre-transformed
 * triangles in the vertex batch.
 *
 * Positions are screen pixels moved by the draw target's origin (the
 * window's top-left when the front screen is drawn in a window). Drawing
 * that places texels on whole pixels shifts the quad by half a pixel, so
 * that pixel centres meet texel centres. A graph that reaches outside the
 * draw area has its vertices pulled onto the area's edges with the texture
 * coordinates moved by the same amount, so the viewport never has to clip a
 * quad and a graph entirely outside makes no vertices at all.
 */
#include <math.h>
#include <string.h>

#include "d3d_sys.h"
#include "direct3d.h"
#include "display.h"

enum { D3D_GRID = 8, D3D_GRID_INDEX_LIMIT = 1000 };

/* One corner as it is written: screen position, the image's texture
 * coordinates and the blend graph's. */
struct D3DCorner {
  float X, Y, U, V, BlendU, BlendV;
};

static DeviceRecord *D3D_ReadyRecord(void) { return D3D_CurrentRecord(); }

/* Writes the two triangles (TL, TR, BL) and (BR, BL, TR). */
static void D3D_EmitQuad(DeviceRecord *r, const D3DCorner q[4], float depth) {
  static const int order[6] = {0, 1, 2, 3, 2, 1};
  const uint32_t colour = Direct3DState.DeviceColour;
  if (r->VertexKind == D3D_VERTEX_BLEND) {
    D3DBlendVertex *v = (D3DBlendVertex *)D3D_BatchVertices(r, 6);
    for (int i = 0; i < 6; i++) {
      const D3DCorner *c = &q[order[i]];
      v[i].X = c->X, v[i].Y = c->Y, v[i].Z = depth, v[i].Rhw = 1.0f;
      v[i].Diffuse = colour, v[i].Specular = 0xFFFFFFFFu;
      v[i].U0 = c->BlendU, v[i].V0 = c->BlendV, v[i].U1 = c->U, v[i].V1 = c->V;
    }
    return;
  }
  D3DTexturedVertex *v = (D3DTexturedVertex *)D3D_BatchVertices(r, 6);
  for (int i = 0; i < 6; i++) {
    const D3DCorner *c = &q[order[i]];
    v[i].X = c->X, v[i].Y = c->Y, v[i].Z = depth, v[i].Rhw = 1.0f;
    v[i].Diffuse = colour;
    v[i].U = c->U, v[i].V = c->V;
  }
}

/* Makes the piece's texture the stage texture when it is not. */
static void D3D_UsePieceTexture(DeviceRecord *r, const D3DPiece *p) {
  if (p->Texture == r->Texture) return;
  FlushVertexBatch();
  r->Texture = p->Texture;
  r->TextureChanged = 1;
  ApplyRenderStates();
}

/* An axis-aligned mapping from graph pixels to the screen: X = x0 + gx *
 * sx, Y = y0 + gy * sy (sx or sy negative for a mirrored image). */
struct D3DAxisMap {
  float X0, Y0, Sx, Sy;
};

/* Draws every piece of the graph through an axis-aligned mapping; with clip
 * (the area in screen terms) the corners are pulled onto it first. */
static int D3D_DrawMapped(DeviceRecord *r, const D3DGraph *g, const D3DAxisMap *m,
                          const RectFloat *clip, float depth) {
  const Direct3DStateRecord *s = &Direct3DState;
  for (int32_t i = 0; i < g->PieceCount; i++) {
    const D3DPiece *p = g->Pieces[i];
    if (!p || !p->Texture) return -1;
    D3DCorner q[4];
    /* Graph-space corners, moved on the screen and back. */
    float gx[4], gy[4];
    for (int k = 0; k < 4; k++) {
      gx[k] = p->Corners[k].X, gy[k] = p->Corners[k].Y;
      q[k].X = m->X0 + gx[k] * m->Sx;
      q[k].Y = m->Y0 + gy[k] * m->Sy;
      q[k].U = p->Corners[k].U, q[k].V = p->Corners[k].V;
    }
    if (clip) {
      for (int k = 0; k < 4; k++) {
        float x = q[k].X < clip->Left ? clip->Left : q[k].X > clip->Right ? clip->Right : q[k].X;
        float y = q[k].Y < clip->Top ? clip->Top : q[k].Y > clip->Bottom ? clip->Bottom : q[k].Y;
        const float ngx = (x - m->X0) / m->Sx, ngy = (y - m->Y0) / m->Sy;
        q[k].U += (ngx - gx[k]) / (float)p->TextureWidth;
        q[k].V += (ngy - gy[k]) / (float)p->TextureHeight;
        q[k].X = x, q[k].Y = y;
        gx[k] = ngx, gy[k] = ngy;
      }
      /* Nothing of the piece is inside. */
      if (q[0].X == q[1].X || q[0].Y == q[2].Y) continue;
    }
    for (int k = 0; k < 4; k++) {
      q[k].BlendU = gx[k] * s->BlendTextureWidthInv;
      q[k].BlendV = gy[k] * s->BlendTextureHeightInv;
    }
    D3D_UsePieceTexture(r, p);
    D3D_EmitQuad(r, q, depth);
  }
  return 0;
}

static int32_t D3D_Round(float v) { return (int32_t)lrintf(v); }

int DrawTextureGraph(float x, float y, const D3DGraph *g, int trans, int integerFlag,
                     const D3DDrawContext *c) {
  DeviceRecord *r = D3D_ReadyRecord();
  if (!r) return -1;
  if (Direct3DState.TargetUnusable) return 0;
  const int32_t ix = integerFlag ? (int32_t)x : D3D_Round(x);
  const int32_t iy = integerFlag ? (int32_t)y : D3D_Round(y);
  BeginSceneIfNeeded();
  if (!g || g->PieceCount < 1 || !g->Pieces[0]) return -1;
  PrepareTexturedDraw(
      g, (trans ? D3D_PREPARE_TRANSPARENT : 0) | (integerFlag ? D3D_PREPARE_WHOLE_PIXELS : 0), c);
  const D3DAxisMap m = {x - 0.5f + (float)c->OriginX, y - 0.5f + (float)c->OriginY, 1.0f, 1.0f};
  const int inside = ix >= c->Area.Left && iy >= c->Area.Top && ix + g->Width <= c->Area.Right &&
                     iy + g->Height <= c->Area.Bottom;
  const RectFloat clip = {(float)(c->Area.Left + c->OriginX), (float)(c->Area.Top + c->OriginY),
                          (float)(c->Area.Right + c->OriginX),
                          (float)(c->Area.Bottom + c->OriginY)};
  const int result = D3D_DrawMapped(r, g, &m, inside ? NULL : &clip, c->Depth);
  if (Direct3DState.FrontTarget) EndSceneIfNeeded();
  return result;
}

int DrawTextureGraphStretched(float x1, float y1, float x2, float y2, const D3DGraph *g, int trans,
                              int integerFlag, const D3DDrawContext *c) {
  DeviceRecord *r = D3D_ReadyRecord();
  if (!r) return -1;
  if (Direct3DState.TargetUnusable) return 0;
  const int32_t ix1 = integerFlag ? (int32_t)x1 : D3D_Round(x1);
  const int32_t iy1 = integerFlag ? (int32_t)y1 : D3D_Round(y1);
  const int32_t ix2 = integerFlag ? (int32_t)x2 : D3D_Round(x2);
  const int32_t iy2 = integerFlag ? (int32_t)y2 : D3D_Round(y2);
  if (ix1 == ix2 || iy1 == iy2) return -1;
  BeginSceneIfNeeded();
  if (!g || g->PieceCount < 1 || !g->Pieces[0] || g->Width <= 0 || g->Height <= 0) return -1;
  const int whole = integerFlag && c->DrawMode == 0;
  PrepareTexturedDraw(
      g, (trans ? D3D_PREPARE_TRANSPARENT : 0) | (whole ? D3D_PREPARE_WHOLE_PIXELS : 0), c);
  const D3DAxisMap m = {x1 - 0.5f + (float)c->OriginX, y1 - 0.5f + (float)c->OriginY,
                        (x2 - x1) / (float)g->Width, (y2 - y1) / (float)g->Height};
  const int32_t left = ix1 < ix2 ? ix1 : ix2, right = ix1 < ix2 ? ix2 : ix1;
  const int32_t top = iy1 < iy2 ? iy1 : iy2, bottom = iy1 < iy2 ? iy2 : iy1;
  const int inside = left >= c->Area.Left && top >= c->Area.Top && right <= c->Area.Right &&
                     bottom <= c->Area.Bottom;
  const RectFloat clip = {
      (float)(c->Area.Left + c->OriginX) - 0.5f, (float)(c->Area.Top + c->OriginY) - 0.5f,
      (float)(c->Area.Right + c->OriginX) - 0.5f, (float)(c->Area.Bottom + c->OriginY) - 0.5f};
  const int result = D3D_DrawMapped(r, g, &m, inside ? NULL : &clip, c->Depth);
  if (Direct3DState.FrontTarget) EndSceneIfNeeded();
  return result;
}

/* A quad of any shape: a parallelogram is two triangles, anything else an
 * 8 x 8 grid of vertices sent at once as indexed triangle strips. */
static int D3D_DrawPieceQuad(DeviceRecord *r, const D3DPiece *p, const float xs[4],
                             const float ys[4], float depth) {
  D3D_UsePieceTexture(r, p);
  const float topDx = xs[1] - xs[0], bottomDx = xs[3] - xs[2];
  const float topDy = ys[1] - ys[0], bottomDy = ys[3] - ys[2];
  const float leftDx = xs[2] - xs[0], rightDx = xs[3] - xs[1];
  const float leftDy = ys[2] - ys[0], rightDy = ys[3] - ys[1];
  if (fabsf(topDx - bottomDx) < 1.0f && fabsf(topDy - bottomDy) < 1.0f &&
      fabsf(leftDx - rightDx) < 1.0f && fabsf(leftDy - rightDy) < 1.0f) {
    D3DCorner q[4];
    for (int k = 0; k < 4; k++) {
      q[k].X = xs[k], q[k].Y = ys[k];
      q[k].U = p->Corners[k].U, q[k].V = p->Corners[k].V;
      q[k].BlendU = q[k].BlendV = 0.0f;
    }
    D3D_EmitQuad(r, q, depth);
    return 0;
  }
  FlushVertexBatch();
  D3DTexturedVertex grid[D3D_GRID * D3D_GRID];
  const float u0 = p->Corners[0].U, v0 = p->Corners[0].V;
  const float u1 = p->Corners[3].U, v1 = p->Corners[3].V;
  const int last = D3D_GRID - 1;
  for (int row = 0; row < D3D_GRID; row++) {
    const float t = (float)row / (float)last;
    const float lx = xs[0] + (xs[2] - xs[0]) * t, ly = ys[0] + (ys[2] - ys[0]) * t;
    const float rx = xs[1] + (xs[3] - xs[1]) * t, ry = ys[1] + (ys[3] - ys[1]) * t;
    for (int col = 0; col < D3D_GRID; col++) {
      const float s = (float)col / (float)last;
      D3DTexturedVertex *v = &grid[row * D3D_GRID + col];
      v->X = lx + (rx - lx) * s, v->Y = ly + (ry - ly) * s;
      v->Z = depth, v->Rhw = 1.0f;
      v->Diffuse = Direct3DState.DeviceColour;
      v->U = u0 + (u1 - u0) * s, v->V = v0 + (v1 - v0) * t;
    }
  }
  /* Row pairs as strips (lower row, upper row), joined by repeating the
   * last index of one and the first of the next. */
  uint16_t indices[D3D_GRID_INDEX_LIMIT + 4];
  uint32_t count = 0;
  for (int row = 0; row < last; row++) {
    const uint32_t pair = 2 * D3D_GRID + (row > 0 ? 2 : 0);
    if (count + pair > D3D_GRID_INDEX_LIMIT) {
      D3DSys_DrawIndexedPrimitive(D3DSYS_PT_TRIANGLESTRIP, D3DSYS_FVF_TEXTURED, grid,
                                  D3D_GRID * D3D_GRID, indices, count);
      Direct3DState.DrawCalls++;
      count = 0;
    }
    for (int col = 0; col < D3D_GRID; col++) {
      const uint16_t lower = (uint16_t)((row + 1) * D3D_GRID + col);
      const uint16_t upper = (uint16_t)(row * D3D_GRID + col);
      if (col == 0 && count > 0) {
        indices[count] = indices[count - 1];
        indices[count + 1] = lower;
        count += 2;
      }
      indices[count++] = lower;
      indices[count++] = upper;
    }
  }
  if (count > 0) {
    D3DSys_DrawIndexedPrimitive(D3DSYS_PT_TRIANGLESTRIP, D3DSYS_FVF_TEXTURED, grid,
                                D3D_GRID * D3D_GRID, indices, count);
    Direct3DState.DrawCalls++;
  }
  return 0;
}

int DrawTextureGraphFourCorners(const float xs[4], const float ys[4], const D3DGraph *g, int trans,
                                const D3DDrawContext *c) {
  DeviceRecord *r = D3D_ReadyRecord();
  if (!r) return -1;
  if (Direct3DState.TargetUnusable) return 0;
  if (!g || g->PieceCount < 1 || !g->Pieces[0] || g->Width <= 0 || g->Height <= 0) return -1;
  const float w = (float)g->Width, h = (float)g->Height;
  int result = 0;
  if (!r->BlendTexture) {
    float px[4], py[4];
    for (int k = 0; k < 4; k++)
      px[k] = xs[k] + (float)c->OriginX, py[k] = ys[k] + (float)c->OriginY;
    BeginSceneIfNeeded();
    PrepareTexturedDraw(g, trans ? D3D_PREPARE_TRANSPARENT : 0, c);
    for (int32_t i = 0; i < g->PieceCount && result == 0; i++) {
      const D3DPiece *p = g->Pieces[i];
      if (!p || !p->Texture) return -1;
      if (g->PieceCount == 1) {
        result = D3D_DrawPieceQuad(r, p, px, py, c->Depth);
        break;
      }
      float qx[4], qy[4];
      for (int k = 0; k < 4; k++) {
        const float s = p->Corners[k].X / w, t = p->Corners[k].Y / h;
        const float lx = px[0] + (px[2] - px[0]) * t, ly = py[0] + (py[2] - py[0]) * t;
        const float rx = px[1] + (px[3] - px[1]) * t, ry = py[1] + (py[3] - py[1]) * t;
        qx[k] = lx + (rx - lx) * s, qy[k] = ly + (ry - ly) * s;
      }
      result = D3D_DrawPieceQuad(r, p, qx, qy, c->Depth);
    }
  } else {
    int32_t ix[4], iy[4];
    for (int k = 0; k < 4; k++) ix[k] = D3D_Round(xs[k]), iy[k] = D3D_Round(ys[k]);
    if (ix[0] == ix[2] && ix[1] == ix[3] && iy[0] == iy[1] && iy[2] == iy[3])
      return DrawTextureGraphStretched((float)ix[0], (float)iy[0], (float)ix[3], (float)iy[3], g,
                                       trans, 1, c);
    BeginSceneIfNeeded();
    PrepareTexturedDraw(g, (trans ? D3D_PREPARE_TRANSPARENT : 0) | D3D_PREPARE_WHOLE_PIXELS, c);
    const Direct3DStateRecord *s = &Direct3DState;
    const float ox = (float)c->OriginX - 0.5f, oy = (float)c->OriginY - 0.5f;
    for (int32_t i = 0; i < g->PieceCount; i++) {
      const D3DPiece *p = g->Pieces[i];
      if (!p || !p->Texture) return -1;
      D3DCorner q[4];
      for (int k = 0; k < 4; k++) {
        const float vx = p->Corners[k].X, vy = p->Corners[k].Y;
        if (p->Diagonal[k]) {
          q[k].X = ix[0] + (ix[1] - ix[0]) * vx / w + (ix[2] - ix[0]) * vy / h + ox;
          q[k].Y = iy[0] + (iy[1] - iy[0]) * vx / w + (iy[2] - iy[0]) * vy / h + oy;
        } else {
          q[k].X = ix[3] + (ix[3] - ix[2]) * (vx - w) / w + (ix[3] - ix[1]) * (vy - h) / h + ox;
          q[k].Y = iy[3] + (iy[3] - iy[2]) * (vx - w) / w + (iy[3] - iy[1]) * (vy - h) / h + oy;
        }
        q[k].U = p->Corners[k].U, q[k].V = p->Corners[k].V;
        q[k].BlendU = vx * s->BlendTextureWidthInv, q[k].BlendV = vy * s->BlendTextureHeightInv;
      }
      D3D_UsePieceTexture(r, p);
      D3D_EmitQuad(r, q, c->Depth);
    }
  }
  if (Direct3DState.FrontTarget) EndSceneIfNeeded();
  return result;
}
