# The real program in a window under Xvfb with SDL's dummy audio driver; "install" installs
# the build into a temporary prefix first.
foreach(case loading moving nodata)
    add_test(NAME window.${case}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window/run_window_test.sh ${case} $<TARGET_FILE:tarvinox>
                     ${CMAKE_BINARY_DIR}/data)
    set_tests_properties(window.${case} PROPERTIES LABELS window TIMEOUT 120 RUN_SERIAL TRUE)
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
