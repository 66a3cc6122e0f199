# Debian packaging with CMake's own CPack: `cpack -G DEB` in a build tree (scripts/package.sh does
# every step) packs everything `cmake --install` installs into grindl_<version>-<revision>_<arch>.deb.
# The files only an installed system needs (manual page, desktop entry and icons, copyright and
# changelog) are made and installed by packaging/.

# Where the LV2 bundle goes, relative to the install prefix. Debian's LV2 hosts look in
# /usr/lib/lv2, so the package is configured with GRINDL_LV2_DIR=lib/lv2.
set(GRINDL_LV2_DIR "${CMAKE_INSTALL_LIBDIR}/lv2"
    CACHE STRING "Folder the LV2 bundle is installed into, relative to the install prefix")
# The same for the VST3 bundle: Linux VST3 hosts look in /usr/lib/vst3 (GRINDL_VST3_DIR=lib/vst3).
set(GRINDL_VST3_DIR "${CMAKE_INSTALL_LIBDIR}/vst3"
    CACHE STRING "Folder the VST3 bundle is installed into, relative to the install prefix")
set(GRINDL_DEBIAN_MAINTAINER "Quarnel <grindl@quarnel.example>"
    CACHE STRING "Maintainer field of the Debian package (name <address>)")
# The package's revision: raise it when the package changes but the program does not.
set(GRINDL_DEBIAN_REVISION 1)

add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${PROJECT_BINARY_DIR}/packaging)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME grindl)
set(CPACK_PACKAGE_VENDOR Quarnel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${GRINDL_DEBIAN_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo drive pedal with five clipping models")
# The extended description, in lines short enough for package tools.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Grindl is a drive pedal with five clipping models (TAVIK, BORGUL, HALVERDUN,"
  "MOSSEL and KREVO), a pre-clip tone filter, bass and treble controls modelled"
  "on a passive tone network, and an output level."
  ""
  "This package holds the grindl command-line tool (render audio files through"
  "the pedal, open its panel, play through it live with JACK), the LV2, VST3 and CLAP"
  "plug-ins for audio workstations, and the plug-in module for the project's own"
  "host layer.")

set(CPACK_DEBIAN_PACKAGE_NAME grindl)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${GRINDL_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GRINDL_DEBIAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# `grindl live` and its menu entry need a JACK server: PipeWire's JACK library on a desktop that
# runs PipeWire (tried by itself when no JACK server answers), or JACK itself. JACK's servers are
# named by the packages that install them (jackd2, and jack-daemon, which jackd1 and jackd2
# provide), since the metapackage jackd is seldom installed: an installed server satisfies the
# recommendation, and only a system without either gets pipewire-jack.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-jack | jackd2 | jack-daemon")
# Runtime dependencies come from dpkg-shlibdeps over the packed binaries, never typed by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")

include(CPack)
