# The real program in a window under Xvfb with SDL's dummy audio driver; "install" installs
# the build into a temporary prefix first.
foreach(case loading moving nodata)
    add_test(NAME window.${case}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window/run_window_test.sh ${case} $<TARGET_FILE:tarvinox>
                     ${CMAKE_BINARY_DIR}/data)
    set_tests_properties(window.${case} PROPERTIES LABELS window TIMEOUT 120 RUN_SERIAL TRUE)
endforeach()
# The ways the program once hung or spoke out of turn, each with a bound on the time it takes
# to end: standard error closed, data files that are named pipes, the window destroyed by
# another program, and a real sound server (PulseAudio with a null sink, started by the test)
# that stops answering. They run beside the others, each on its own X server; a test exits
# with 77 (skipped) only where PulseAudio is not installed.
add_executable(window_short_song window/short_song.cpp)
target_link_libraries(window_short_song PRIVATE tarvinox_xm)
tarvinox_warnings(window_short_song)
foreach(case stderrclosed pipes destroyed stalledsound)
    add_test(NAME window.${case}
             COMMAND ${CMAKE_COMMAND} -E env SHORT_SONG=$<TARGET_FILE:window_short_song>
                     ${CMAKE_CURRENT_SOURCE_DIR}/window/run_window_test.sh ${case} $<TARGET_FILE:tarvinox>
                     ${CMAKE_BINARY_DIR}/data)
    set_tests_properties(window.${case} PROPERTIES LABELS window TIMEOUT 180 SKIP_RETURN_CODE 77)
endforeach()
# These read only what stays on the screen for seconds (the title card, then any scene), so
# they can run beside other tests; each starts its own X server (see the script).
foreach(case fullscreen scale signal install)
    add_test(NAME window.${case}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window/run_window_test.sh ${case} $<TARGET_FILE:tarvinox>
                     ${CMAKE_BINARY_DIR}/data)
    set_tests_properties(window.${case} PROPERTIES LABELS window TIMEOUT 120)
endforeach()
add_test(NAME window.whole
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window/run_window_test.sh whole $<TARGET_FILE:tarvinox>
                 ${CMAKE_BINARY_DIR}/data)
set_tests_properties(window.whole PROPERTIES LABELS "window;long" TIMEOUT 700)
