# Installs the built library into a scratch prefix, then configures and builds an example program against it
# with find_package(QVChart), and runs it when RUN is set. EXAMPLE names the folder under examples/.
if(NOT DEFINED EXAMPLE)
  set(EXAMPLE consumer)
endif()
set(prefix ${QV_BUILD_DIR}/${EXAMPLE}-test/prefix)
set(build ${QV_BUILD_DIR}/${EXAMPLE}-test/build)
file(REMOVE_RECURSE ${QV_BUILD_DIR}/${EXAMPLE}-test)

include(${CMAKE_CURRENT_LIST_DIR}/RunChecked.cmake)

run(${CMAKE_COMMAND} --install ${QV_BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${QV_SOURCE_DIR}/examples/${EXAMPLE} -B ${build} -G Ninja -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${build})
if(RUN)
  run(${build}/${RUN})
endif()
message(STATUS "${EXAMPLE} built against ${prefix}")
