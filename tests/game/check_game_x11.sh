#!/usr/bin/env bash
# The whole game driven from outside: pimorakuDX.exe under Wine in the
# virtual display, clicked with xdotool at the game's coordinates, its
# screen read back from captures (marks per cell, white text in the text
# lines, which screen is up) and its exit code checked.
# Arguments: the folder of pimorakuDX.exe (DATA/ and MUSIC/ beside it), the
# Wine runner, and one scenario:
#   title-end     the title shows; a click on End ends the program with 0
#   start         a click on Start plays the chime, then the match board shows
#   win           a match the player wins: result line, credits (cut with
#                 Escape), back to the title
#   lose          a match the computer wins: two result lines
#   draw          a drawn match: two result lines
#   misclick      clicks between cells, on an occupied cell and a button
#                 held from the title place nothing
#   escape        Escape during a match ends the program with 0 within 2 s
#   modes         the game starts in hardware mode (Direct3D in its log) and,
#                 with Direct3D forced to fail, in software mode; the title,
#                 a new board, a quip, a won match's ending and the credits
#                 at their end are the same pictures in both (within a
#                 stated tolerance where Direct3D rounds differently)
#   close-title, close-match, close-quip, close-credits
#                 closing the window there ends the program with 0 within 2 s
#   display-change on the Wine virtual desktop, another program changes the
#                 desktop's mode (800 x 600 x 16, then back) while the title
#                 shows: the display is rebuilt each time and the title is
#                 the same picture after; a lost match plays, and End
#                 ends the program with 0
#   whole-game    with the engine's log switched on (a test-only setting):
#                 a won match with the whole credits roll, a lost and a drawn
#                 match in one run, then End; the log's report of the memory
#                 still allocated at shut-down lists nothing
# The computer's moves come from match_script.exe (the game's own turn
# functions), so the expected marks are the game's rules, not a copy.
set -u
BIN=$1
GAME_WINE=$2
SCENARIO=$3
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/lib/game-drive.sh"

if [ ! -f "$BIN/pimorakuDX.exe" ]; then
  echo "FAIL ($SCENARIO): $BIN/pimorakuDX.exe is not built"
  exit 1
fi

work=$(mktemp -d)
GAME_OUT="$work/game.out"
trap 'game_kill; [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
fail() {
  echo "FAIL ($SCENARIO): $*"
  game_shot "ppm:$work/last.ppm" 2>/dev/null &&
    echo "screen: $(python3 "$GAME_SCREEN_PY" kind "$work/last.ppm")" \
      "board: $(python3 "$GAME_SCREEN_PY" board "$work/last.ppm")"
  exit 1
}

. "$ROOT/scripts/lib/game-match.sh"

case "$SCENARIO" in
  title-end)
    start_game
    game_move $(game_start_point)
    sleep 0.3
    game_click $(game_end_point)
    expect_exit 2
    ;;
  start)
    start_game
    # The chime plays to its end (about 1 s) before the match begins. With
    # a sound device (scripts/test's PulseAudio null sink) it is recorded
    # and recognised; the board must not come up before it could end.
    game_move $(game_start_point)
    recorder=""
    if [ -n "${PULSE_SERVER:-}" ]; then
      parecord --latency-msec=20 -d zemlo.monitor --file-format=wav "$work/start.wav" &
      recorder=$!
    fi
    sleep 0.8
    if [ -n "$recorder" ] && ! kill -0 "$recorder" 2>/dev/null; then
      fail "cannot record from the null sink (PULSE_SERVER=$PULSE_SERVER)"
    fi
    t0=$(date +%s%N)
    xdotool mousedown 1
    game_wait_kind board 10 || fail "no board after Start"
    elapsed=$((($(date +%s%N) - t0) / 1000000))
    xdotool mouseup 1
    echo "board $elapsed ms after the press on Start"
    if [ -n "$recorder" ]; then
      sleep 0.3
      kill -INT "$recorder"
      wait "$recorder"
      [ "$elapsed" -ge 800 ] || fail "the match began before the chime could end"
      # the recorder started about 0.8 s before the press
      python3 "$(dirname "$0")/check-chime.py" "$work/start.wav" 0.8 || fail "no chime"
    fi
    game_wait_board "........." 2 || fail "the new board is not empty"
    expect_text 1 no
    press_escape
    expect_exit 2
    ;;
  win | lose | draw)
    case "$SCENARIO" in
      win) cells="5 9 3 6" want=player ;;
      lose) cells="1 9 3" want=computer ;;
      draw) cells="1 9 8 3 4" want=draw ;;
    esac
    plan $cells
    start_game
    play_match "$cells" "$want" cut
    game_click $(game_end_point)
    expect_exit 2
    ;;
  whole-game)
    # Each match's cells, in the order played, and the ending they reach
    # from where the generator stands after the matches before.
    matches=("5 9 3 6" "1 9 3" "1 9 8 3 4")
    wants=(player computer draw)
    plan ${matches[0]} / ${matches[1]} / ${matches[2]}
    run="$work/run"
    game_private_folder "$BIN" "$run" || fail "cannot make the game's folder"
    export PIMORAKUDX_TEST_LOG=1
    game_start "$run" || fail "the title did not come up: $(cat "$GAME_OUT")"
    unset PIMORAKUDX_TEST_LOG
    for i in 0 1 2; do
      plan_match $((i + 1))
      play_match "${matches[$i]}" "${wants[$i]}" full
    done
    game_click $(game_end_point)
    expect_exit 5
    python3 "$(dirname "$0")/check-memory-report.py" "$run/Log.txt" || fail "memory report"
    ;;
  modes)
    # The game in hardware mode (its log, switched on for the test, shows
    # the Direct3D device and no fall-back) and the same game under another
    # name with Wine's Direct3D forced to fail, so that it falls back to
    # software mode. In both: the title, a won match (its new board, the
    # first quip, the ending) and the credits rolled to their end, each
    # captured and compared between the modes.
    cells="5 9 3 6"
    plan $cells
    hw="$work/hardware" sw="$work/software"
    game_private_folder "$BIN" "$hw" && game_private_folder "$BIN" "$sw" ||
      fail "cannot make the game's folders"
    rm "$sw/pimorakuDX.exe"
    cp "$BIN/pimorakuDX.exe" "$sw/pimorakuDX_gdi.exe"
    "$GAME_WINE" reg add 'HKCU\Software\Wine\AppDefaults\pimorakuDX_gdi.exe\Direct3D' \
      /v renderer /t REG_SZ /d gdi /f >/dev/null 2>&1 || fail "registry setting failed"
    export PIMORAKUDX_TEST_LOG=1
    for mode in hardware software; do
      folder=$hw exe=pimorakuDX.exe
      [ $mode = software ] && folder=$sw exe=pimorakuDX_gdi.exe
      game_start "$folder" "$exe" || fail "$mode: the title did not come up: $(cat "$GAME_OUT")"
      SHOTS="$work/$mode"
      game_move 0 0
      sleep 0.5
      shot title
      play_match "$cells" player full
      SHOTS=""
      game_click $(game_end_point)
      expect_exit 2
      GAME_PID=""
    done
    unset PIMORAKUDX_TEST_LOG
    fallback="ソフトウエアレンダリングモードに変更します"
    device="３Ｄデバイスの作成に成功しました"
    hwlog=$(iconv -f CP932 -t UTF-8 "$hw/Log.txt") || fail "hardware: no readable log"
    swlog=$(iconv -f CP932 -t UTF-8 "$sw/Log.txt") || fail "software: no readable log"
    grep -q "$device" <<<"$hwlog" || fail "hardware: the log shows no Direct3D device"
    grep -q "$fallback" <<<"$hwlog" && fail "hardware: the log shows the fall-back"
    grep -q "$fallback" <<<"$swlog" || fail "software: the log shows no fall-back"
    # Largest difference of a colour channel allowed per screen: every one
    # is identical today (images copied with their transparent colour,
    # text drawn the same way in both modes).
    for check in title:0 board:0 quip:0 ending:0 credits:0; do
      screen=${check%%:*} allowed=${check#*:}
      read -r most differing x y <<<"$(python3 "$GAME_SCREEN_PY" diff \
        "$work/hardware-$screen.ppm" "$work/software-$screen.ppm")" ||
        fail "cannot compare the $screen captures"
      echo "$screen: $differing pixels differ, at most $most per channel (at $x,$y)"
      [ "$most" -le "$allowed" ] ||
        fail "the $screen differs between hardware and software mode by $most (allowed $allowed)"
    done
    echo "hardware and software mode: same title, board, quip, ending and credits"
    ;;
  misclick)
    plan 1
    start_game
    # Press on Start and keep holding over an empty cell: nothing is placed.
    game_move $(game_start_point)
    sleep 0.2
    xdotool mousedown 1
    game_wait_kind board 10 || fail "no board after Start"
    game_move $(game_cell_point 5)
    sleep 0.8
    [ "$(game_read board)" = "........." ] || fail "a held button placed a mark"
    xdotool mouseup 1
    sleep 0.3
    # In the gaps between the click boxes (columns 1|2 and 2|3, rows 1|2
    # and 2|3) and left of the board.
    read -r x1 y1 <<<"$(game_cell_point 1)"
    read -r x2 y2 <<<"$(game_cell_point 5)"
    gap_x1=$(((LAYOUT_CELL_COL1_RIGHT + LAYOUT_CELL_COL2_LEFT) / 2))
    gap_x2=$(((LAYOUT_CELL_COL2_RIGHT + LAYOUT_CELL_COL3_LEFT) / 2))
    gap_y1=$(((LAYOUT_CELL_ROW1_BOTTOM + LAYOUT_CELL_ROW2_TOP) / 2))
    gap_y2=$(((LAYOUT_CELL_ROW2_BOTTOM + LAYOUT_CELL_ROW3_TOP) / 2))
    for point in "$gap_x1 $y1" "$gap_x2 $y2" "$x1 $gap_y1" "$x2 $gap_y2" \
      "$((LAYOUT_CELL_COL1_LEFT / 2)) $y2"; do
      game_click $point
    done
    sleep 0.3
    [ "$(game_read board)" = "........." ] || fail "a click between cells placed a mark"
    game_click_cell 1
    want=$(board_with "$(board_with "........." O 1)" X "${COMPUTER[0]}")
    game_wait_board "$want" 5 || fail "board $(game_read board), want $want"
    game_click $(game_button_point)
    sleep 0.3
    for cell in 1 "${COMPUTER[0]}"; do game_click_cell "$cell"; done
    sleep 0.5
    [ "$(game_read board)" = "$want" ] || fail "a click on an occupied cell changed the board"
    expect_text 1 no
    press_escape
    expect_exit 2
    ;;
  escape)
    start_game
    start_match
    game_click_cell 2
    game_click $(game_button_point)
    sleep 0.3
    press_escape
    expect_exit 2
    ;;
  close-title)
    start_game
    close_window
    expect_exit 2
    ;;
  close-match)
    start_game
    start_match
    close_window
    expect_exit 2
    ;;
  close-quip)
    plan 1
    start_game
    start_match
    game_click_cell 1
    game_wait_board "$(board_with "O........" X "${COMPUTER[0]}")" 5 || fail "no answer"
    expect_text 1 yes
    close_window
    expect_exit 2
    ;;
  close-credits)
    plan 5 9 3 6
    start_game
    start_match
    play_cells 5 9 3 6
    game_wait_kind credits 10 || fail "no credits after the win"
    sleep 1
    close_window
    expect_exit 2
    ;;
  display-change)
    run="$work/run"
    game_private_folder "$BIN" "$run" || fail "cannot make the game's folder"
    ln -sf "$BIN/desktop_run.exe" "$run/desktop_run.exe" || fail "cannot link desktop_run.exe"
    export PIMORAKUDX_TEST_LOG=1
    GAME_DESKTOP=zemlo game_start "$run" || fail "the title did not come up: $(cat "$GAME_OUT")"
    unset PIMORAKUDX_TEST_LOG
    # The game becomes the desktop's foreground window (no window manager
    # gives it the focus there; until then the engine holds it in its
    # inactive wait).
    "$GAME_WINE" "$BIN/desktop_run.exe" zemlo "$BIN/window_app.exe" focus ||
      fail "the game's window could not be brought to the front"
    sleep 0.5
    game_shot "ppm:$work/title.ppm" || fail "no capture of the title"
    # A rebuild presents a cleared screen: only a game that drew its title
    # again afterwards shows the same picture.
    for mode in "800 600 16" "0 0 0"; do
      "$GAME_WINE" "$BIN/desktop_run.exe" zemlo "$BIN/window_app.exe" mode $mode ||
        fail "the desktop's mode could not be set to $mode"
      sleep 1
      game_locate
      game_shot "ppm:$work/after.ppm" || fail "no capture after the change to $mode"
      cmp -s "$work/title.ppm" "$work/after.ppm" || fail "the title changed with the mode $mode"
    done
    rebuilt=$(iconv -f CP932 -t UTF-8 "$run/Log.txt" | grep -c "画面の再構築は正常に終了しました")
    [ "$rebuilt" = 2 ] || fail "$rebuilt display rebuilds in the log, not 2"
    # The rebuilt display plays on: a lost match (the shortest), then End.
    plan 1 9 3
    play_match "1 9 3" computer cut
    game_click $(game_end_point)
    expect_exit 2
    ;;
  *) fail "unknown scenario" ;;
esac
echo "ok ($SCENARIO)"
