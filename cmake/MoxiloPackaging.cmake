# Install rules that span areas, and the Debian package (CPack, DEB generator):
# `tools/package.sh` builds moxilo_<version>_<arch>.deb with them.
include(GNUInstallDirs)

# The demo site is a helper of the program (`moxilo --demo`), not a command of its own.
install(TARGETS moxilo-demo-site RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/moxilo)

# What Debian wants in every package's documentation folder, the changelog compressed.
set(MOXILO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright DESTINATION ${MOXILO_DOC_DIR})
find_program(GZIP_PROGRAM gzip REQUIRED)
set(changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND ${GZIP_PROGRAM} -9 --no-name --stdout ${PROJECT_SOURCE_DIR}/data/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
  COMMENT "Compressing the changelog")
add_custom_target(moxilo_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${MOXILO_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Moxilo maintainers <maintainers@users.noreply.c-seed-8eb17479.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "caption face pictures and copy them into a chat")
set(CPACK_PACKAGE_DESCRIPTION
    "Moxilo browses the face catalogue of a web site page by page, lists the
faces by title and shows the face you click. Two captions, each with its own
text, colour, size and weight, can be laid over the picture, moved and
resized with the mouse or the arrow keys, and the composed picture copied to
the clipboard, ready to paste into a chat. A demo catalogue comes with it
(moxilo --demo).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # moxilo_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies come from the binaries themselves (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl is opened on the first transfer (src/net/curl_on_demand.cpp), so the
# binaries do not name it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.88)")
# Chinese input through either input method framework, and a face for the Chinese texts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fcitx5-frontend-qt6 | ibus, fonts-noto-cjk | fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
