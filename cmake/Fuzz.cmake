# Fuzz targets (libFuzzer, with Clang): QV_FUZZ instruments the whole build
# for coverage, and qv_add_fuzzer(<name> SOURCES ... LIBS ... [WORKING_DIRECTORY
# dir] [RUNS n]) builds one target with a CTest run over its seed corpus (the folder
# corpus/<name> beside it) and a short, fixed number of fuzzed inputs.
set(QV_FUZZ_RUNS 5000 CACHE STRING "Fuzzed inputs per fuzz target in a CTest run")
if(QV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(qv_add_fuzzer name)
  cmake_parse_arguments(F "" "WORKING_DIRECTORY;RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_RUNS)
    set(F_RUNS ${QV_FUZZ_RUNS})
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/protocol/wire/fuzz)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(NOT F_WORKING_DIRECTORY)
    set(F_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  # New inputs go to a folder of the build; the checked-in seeds are only read.
  set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}-found)
  file(MAKE_DIRECTORY ${found})
  add_test(NAME fuzz.${name}
    COMMAND $<TARGET_FILE:${name}> -runs=${F_RUNS} -seed=1 -max_len=4096 ${found}
            ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}
    WORKING_DIRECTORY ${F_WORKING_DIRECTORY})
  # Fuzzed SD card commands work on a card folder of the build's own, never
  # on a real card's mount point.
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 900
                       ENVIRONMENT QV_SD_CARD=${CMAKE_CURRENT_BINARY_DIR}/${name}-card)
endfunction()
