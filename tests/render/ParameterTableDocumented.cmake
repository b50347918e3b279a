# The README's parameter list is the one the render tool prints, which the
# man page and the manual are made from: none can describe other parameters.
execute_process(COMMAND ${RENDER} --list-parameters OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR table STREQUAL "")
    message(FATAL_ERROR "lumivelle-render --list-parameters failed (${status})")
endif()
file(READ ${SOURCE_DIR}/README.md readme)
string(FIND "${readme}" "${table}" found)
if(found EQUAL -1)
    message(FATAL_ERROR "README.md's parameter list differs from lumivelle-render --list-parameters:\n${table}")
endif()
