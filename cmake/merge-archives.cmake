# cmake -DAR=... -DSCRIPT=... -DOUTPUT=... -P merge-archives.cmake: runs the
# archiver's MRI script that joins static libraries into OUTPUT.
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${AR} -M INPUT_FILE ${SCRIPT} RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS ${OUTPUT})
  message(FATAL_ERROR "merging the engine's archives into ${OUTPUT} failed (${result})")
endif()
