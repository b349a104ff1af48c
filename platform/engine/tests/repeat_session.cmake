# Runs a scripted session twice and fails unless both runs pass and print
# the same. Arguments: ENGINE, SCRIPT, OUT (a directory), CLIENT (optional),
# EMULATOR (optional: the command prefix that runs built programs).
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
foreach(run 1 2)
  set(command ${emulator} ${ENGINE} --port 0 --script ${SCRIPT} --out ${OUT})
  if(CLIENT)
    list(APPEND command --start ${emulator} ${CLIENT})
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output_${run} ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "run ${run} of ${SCRIPT} failed (${status}):\n${output_${run}}\n${errors}")
  endif()
endforeach()
if(NOT output_1 STREQUAL output_2)
  message(FATAL_ERROR "two runs of ${SCRIPT} differ:\n--- first\n${output_1}\n--- second\n${output_2}")
endif()
message("${output_1}")
