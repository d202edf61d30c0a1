# Installs the built library into a scratch prefix, then configures, builds and runs examples/consumer
# against it with find_package(QVChart).
set(prefix ${QV_BUILD_DIR}/consumer-test/prefix)
set(build ${QV_BUILD_DIR}/consumer-test/build)
file(REMOVE_RECURSE ${QV_BUILD_DIR}/consumer-test)

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "command failed (${rc}): ${ARGV}\n${out}\n${err}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${QV_BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${QV_SOURCE_DIR}/examples/consumer -B ${build} -G Ninja -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${build})
run(${build}/consumer)
message(STATUS "consumer built and ran against ${prefix}")
