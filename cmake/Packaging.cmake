# Debian packages with CPack: `cpack -G DEB` in a build directory (configured with CMAKE_INSTALL_PREFIX=/usr, as
# the `package` preset does) gives
#   libsymbra2           the shared library (no dependencies beyond the C++ runtime)
#   libsymbra-imageio2   the image file loader (libpng, libjpeg)
#   libsymbra-dev        headers, link-time libraries, CMake and pkg-config files
#   symbra               the command-line tool and its man page
# Dependencies on system libraries come from dpkg-shlibdeps, those between the packages from the components.
set(CPACK_PACKAGE_NAME symbra)
set(CPACK_PACKAGE_VENDOR "Symbra developers")
set(CPACK_PACKAGE_CONTACT "Symbra developers <symbra@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# The packages' own libraries are found in the staging area, not among installed packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/src" "${CMAKE_BINARY_DIR}/imageio")

set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "Barcode reading and writing library")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME "libsymbra${PROJECT_VERSION_MAJOR}")

set(CPACK_COMPONENT_IMAGEIO_DESCRIPTION "Image file loader (PNG, JPEG, PNM) for the Symbra barcode library")
set(CPACK_COMPONENT_IMAGEIO_DEPENDS Runtime)
set(CPACK_DEBIAN_IMAGEIO_PACKAGE_NAME "libsymbra-imageio${PROJECT_VERSION_MAJOR}")

set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "Barcode reading and writing library: development files")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime ImageIO)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME "libsymbra-dev")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)

set(CPACK_COMPONENT_TOOL_DESCRIPTION "Command-line tool that reads and writes barcodes in image files")
set(CPACK_COMPONENT_TOOL_DEPENDS Runtime ImageIO)
set(CPACK_DEBIAN_TOOL_PACKAGE_NAME "symbra")
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION graphics)

set(CPACK_COMPONENTS_ALL Runtime Development)
if(SYMBRA_BUILD_IMAGEIO)
  list(APPEND CPACK_COMPONENTS_ALL ImageIO)
endif()
if(SYMBRA_BUILD_APP)
  list(APPEND CPACK_COMPONENTS_ALL Tool)
endif()

include(CPack)
