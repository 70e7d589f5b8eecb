include(GNUInstallDirs)

# The Debian package (scripts/package): cpack -G DEB in a release build configured for /usr.
# Its dependencies are read from the shared libraries the program links (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME zuno)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Zuno Bricks developers")
set(CPACK_PACKAGE_CONTACT "The Zuno Bricks developers <developers@zunobricks.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait brick-and-ball game")
# The extended description, under the summary: CPack indents each line; "." parts paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Aim from the bottom of the playfield and release a volley of balls that
bounce off the walls and the numbered bricks; every contact takes a point
from a brick. When the last ball has landed the board slides one row down,
and a brick that slides below the bottom line ends the run.
.
An endless mode with checkpoints, 120 hand-made challenges, skins for the
mascot, in English, Spanish, German and French; played with the mouse, the
keyboard or a game controller.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zunobricks.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the text is drawn with come from Debian's packages, found at run time. The sound
# mixer, the picture writer and the network library are opened on first use (not linked), so
# dpkg-shlibdeps cannot see them: they are named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-lato, fonts-dejavu-core, libsdl2-mixer-2.0-0 (>= 2.6), libsdl2-image-2.0-0 (>= 2.6), libcurl4 (>= 7.74)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-league-spartan")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR})

# What Debian asks of every package besides the program: its copyright and changelog.
set(ZUNO_DOC_DIR ${PROJECT_BINARY_DIR}/doc)
add_custom_command(OUTPUT ${ZUNO_DOC_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZUNO_DOC_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/desktop/changelog ${ZUNO_DOC_DIR}/changelog
  COMMAND gzip -9nf ${ZUNO_DOC_DIR}/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/desktop/changelog)
add_custom_target(zuno_doc ALL DEPENDS ${ZUNO_DOC_DIR}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/copyright ${ZUNO_DOC_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zuno)
include(CPack)
