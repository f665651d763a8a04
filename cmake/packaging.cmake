# Release packaging: install rules, man pages and completion files generated from the command
# tree at build time, and a .deb through CPack.

# Release builds show the project version unless one was given.
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND QUILLET_VERSION STREQUAL "dev")
  set(quillet_shipped_version "${PROJECT_VERSION}")
else()
  set(quillet_shipped_version "${QUILLET_VERSION}")
endif()
get_target_property(quillet_defs quillet COMPILE_DEFINITIONS)
list(FILTER quillet_defs EXCLUDE REGEX "^QUILLET_VERSION=")
list(APPEND quillet_defs "QUILLET_VERSION=\"${quillet_shipped_version}\"")
set_property(TARGET quillet PROPERTY COMPILE_DEFINITIONS "${quillet_defs}")

# The generator links the same tree as the program, so the pages never drift from --help.
add_executable(quillet_gen_docs ${PROJECT_SOURCE_DIR}/tools/gen_docs.cpp
               ${PROJECT_SOURCE_DIR}/src/core/constants.cpp)
target_compile_definitions(quillet_gen_docs PRIVATE
  QUILLET_VERSION="${quillet_shipped_version}" QUILLET_API_BASE_URL="${QUILLET_API_BASE_URL}")
target_link_libraries(quillet_gen_docs PRIVATE quillet_lib)

set(quillet_docs_dir ${CMAKE_BINARY_DIR}/docs)
add_custom_command(
  OUTPUT ${quillet_docs_dir}/stamp
  COMMAND quillet_gen_docs ${quillet_docs_dir}
  COMMAND ${CMAKE_COMMAND} -E touch ${quillet_docs_dir}/stamp
  DEPENDS quillet_gen_docs
  COMMENT "Generating man pages and completion files from the command tree")
add_custom_target(quillet_docs ALL DEPENDS ${quillet_docs_dir}/stamp)

include(GNUInstallDirs)
install(TARGETS quillet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${quillet_docs_dir}/man1/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        FILES_MATCHING PATTERN "*.1")
install(DIRECTORY ${quillet_docs_dir}/man7/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man7
        FILES_MATCHING PATTERN "*.7")
install(FILES ${quillet_docs_dir}/completions/quillet.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quillet)
install(FILES ${quillet_docs_dir}/completions/_quillet
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
install(FILES ${quillet_docs_dir}/completions/quillet.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "quillet")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Work seamlessly with Notion from the command line")
set(CPACK_PACKAGE_CONTACT "quillet developers <quillet@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
find_program(QUILLET_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUILLET_DPKG_SHLIBDEPS)
  # The exact runtime dependencies, read from the binary (libcurl4, libssl3 …; Boost.JSON
  # and the C++ runtime are compiled in).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # libjq is loaded when a --jq program is compiled (render/jq_api.cpp) and libmd4c when
  # Markdown is first read (content/md4c_api.cpp), so the binary names neither: they are
  # dependencies all the same.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libjq1 (>= 1.6), libmd4c0 (>= 0.4.8)")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libcurl4 (>= 7.88), libssl3, libmd4c0 (>= 0.4.8), libjq1 (>= 1.6)")
endif()
include(CPack)
