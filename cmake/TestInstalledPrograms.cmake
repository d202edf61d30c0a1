cmake_policy(SET CMP0057 NEW)
# The installed programs start from any prefix. Installs the built library and programs into a scratch
# prefix, builds and installs the example programs (consumer, quickstart, and the GTK example when GTK is
# there) into it against that copy, moves the whole prefix elsewhere and runs qvchart, consumer and
# quickstart from there with an empty environment (no library path): their run paths are relative to their
# own location. The installed GTK example is checked for the same run path (it needs a display to run).
set(root ${QV_BUILD_DIR}/installed-programs-test)
set(prefix ${root}/prefix)
set(moved ${root}/moved-prefix)
file(REMOVE_RECURSE ${root})

include(${CMAKE_CURRENT_LIST_DIR}/RunChecked.cmake)

run(${CMAKE_COMMAND} --install ${QV_BUILD_DIR} --prefix ${prefix})
set(examples consumer quickstart)
if(EXISTS ${prefix}/lib/cmake/QVChart/QVChartGtkTargets.cmake OR EXISTS ${prefix}/lib64/cmake/QVChart/QVChartGtkTargets.cmake)
  list(APPEND examples gtk)
endif()
foreach(example ${examples})
  set(build ${root}/${example})
  run(${CMAKE_COMMAND} -S ${QV_SOURCE_DIR}/examples/${example} -B ${build} -G Ninja -DCMAKE_PREFIX_PATH=${prefix}
      -DCMAKE_INSTALL_PREFIX=${prefix})
  run(${CMAKE_COMMAND} --build ${build})
  run(${CMAKE_COMMAND} --install ${build} --prefix ${prefix})
endforeach()

file(RENAME ${prefix} ${moved})
set(out ${root}/run)
file(MAKE_DIRECTORY ${out})
run(env -i ${moved}/bin/qvchart render ${QV_SOURCE_DIR}/examples/forms/airline_passengers_monthly.json -o ${out}/airline.png)
run(env -i ${moved}/bin/consumer)
execute_process(COMMAND env -i ${moved}/bin/quickstart WORKING_DIRECTORY ${out} RESULT_VARIABLE rc ERROR_VARIABLE err)
foreach(file airline.png quickstart.png quickstart.svg)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${out}/${file})
    message(FATAL_ERROR "an installed program did not run from the moved prefix: no ${file} (${rc}): ${err}")
  endif()
endforeach()
if(gtk IN_LIST examples)
  file(READ ${moved}/bin/live-chart binary HEX)
  # "$ORIGIN/../lib" in the binary's dynamic section.
  string(HEX "$ORIGIN/../" origin)
  string(FIND "${binary}" "${origin}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the installed GTK example has no run path relative to its place")
  endif()
endif()
message(STATUS "installed programs ran from ${moved}")
