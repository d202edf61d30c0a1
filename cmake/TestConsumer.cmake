# Installs the built library into a scratch prefix, then configures, builds and runs the example programs
# (examples/consumer, examples/quickstart) against it with find_package(QVChart). The prefix is then moved,
# and the installed qvchart and quickstart run from the new place with an empty environment: their run paths
# are relative to their own location.
set(root ${QV_BUILD_DIR}/consumer-test)
set(prefix ${root}/prefix)
set(moved ${root}/moved-prefix)
file(REMOVE_RECURSE ${root})

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "command failed (${rc}): ${ARGV}\n${out}\n${err}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${QV_BUILD_DIR} --prefix ${prefix})
foreach(example consumer quickstart)
  set(build ${root}/${example})
  run(${CMAKE_COMMAND} -S ${QV_SOURCE_DIR}/examples/${example} -B ${build} -G Ninja -DCMAKE_PREFIX_PATH=${prefix}
      -DCMAKE_INSTALL_PREFIX=${prefix})
  run(${CMAKE_COMMAND} --build ${build})
endforeach()
run(${root}/consumer/consumer)
file(MAKE_DIRECTORY ${root}/run)
execute_process(COMMAND ${root}/quickstart/quickstart WORKING_DIRECTORY ${root}/run RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${root}/run/quickstart.png OR NOT EXISTS ${root}/run/quickstart.svg)
  message(FATAL_ERROR "quickstart failed (${rc}): ${err}")
endif()
run(${CMAKE_COMMAND} --install ${root}/quickstart --prefix ${prefix})

# Any prefix: the installed copy moved elsewhere, run with nothing in the environment (no library path).
file(RENAME ${prefix} ${moved})
file(MAKE_DIRECTORY ${root}/moved-run)
execute_process(COMMAND env -i ${moved}/bin/qvchart render ${QV_SOURCE_DIR}/examples/forms/airline_passengers_monthly.json
                        -o ${root}/moved-run/airline.png
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${root}/moved-run/airline.png)
  message(FATAL_ERROR "the installed qvchart did not run from a moved prefix (${rc}): ${err}")
endif()
execute_process(COMMAND env -i ${moved}/bin/quickstart WORKING_DIRECTORY ${root}/moved-run RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${root}/moved-run/quickstart.png)
  message(FATAL_ERROR "the installed quickstart did not run from a moved prefix (${rc}): ${err}")
endif()
message(STATUS "examples built and ran against ${prefix}; installed programs ran from ${moved}")
