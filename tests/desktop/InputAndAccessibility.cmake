# The built program on a real X display (Xvfb, openbox) with real input, each check on a
# D-Bus session of its own: under a real Japanese input method (ibus with Anthy in
# hiragana), and read over the real accessibility bus (AT-SPI) as a screen reader reads it.
# Skipped (status 77) only when a tool they need is not installed. They run Debian's own
# Python, for which python3-pyatspi and Anthy's engine are installed.
find_program(SORAMI_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT SORAMI_SYSTEM_PYTHON)
    set(SORAMI_SYSTEM_PYTHON python3)
endif()
foreach(check IN ITEMS input_method atspi)
    add_test(NAME desktop_${check}
        COMMAND ${SORAMI_SYSTEM_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/test_${check}.py
                --program $<TARGET_FILE:sorami> --workdir ${CMAKE_CURRENT_BINARY_DIR}/desktop_${check})
    set_tests_properties(desktop_${check} PROPERTIES
        SKIP_RETURN_CODE 77
        TIMEOUT 120
        LABELS "desktop"
        RUN_SERIAL TRUE)
endforeach()
