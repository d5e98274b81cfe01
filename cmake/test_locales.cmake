# Locales the tests run in, made once in the build folder without root; the
# tests find them through LOCPATH. de_DE writes a decimal comma, ps_AF a decimal
# separator of two bytes (U+066B).
set(TEST_LOCALES_DIR ${PROJECT_BINARY_DIR}/locales)
file(MAKE_DIRECTORY ${TEST_LOCALES_DIR})
foreach(test_locale de_DE ps_AF)
  if(NOT EXISTS ${TEST_LOCALES_DIR}/${test_locale}.UTF-8/LC_NUMERIC)
    execute_process(COMMAND localedef -i ${test_locale} -f UTF-8 --no-archive
                            ${TEST_LOCALES_DIR}/${test_locale}.UTF-8
                    RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
      message(WARNING "localedef could not make ${test_locale}.UTF-8: its tests will fail")
    endif()
  endif()
endforeach()
