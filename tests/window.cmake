# The real program in a window under Xvfb with SDL's dummy audio driver; "install" installs
# the build into a temporary prefix first.
foreach(case loading moving nodata fullscreen scale install)
    add_test(NAME window.${case}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window/run_window_test.sh ${case} $<TARGET_FILE:tarvinox>
                     ${CMAKE_BINARY_DIR}/data)
    set_tests_properties(window.${case} PROPERTIES LABELS window TIMEOUT 120 RUN_SERIAL TRUE)
endforeach()
add_test(NAME window.whole
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/window/run_window_test.sh whole $<TARGET_FILE:tarvinox>
                 ${CMAKE_BINARY_DIR}/data)
set_tests_properties(window.whole PROPERTIES LABELS "window;long" TIMEOUT 700)
