# Debian packages, one per install component (Install.cmake), built by `make package` with
# CPack into build/packages/. Shared-library dependencies come from dpkg-shlibdeps; the
# packages of the controls register them in the system COM registry when installed
# (packaging/debian/*.in) and unregister them before removal.
set(TS_DEB_VERSION ${PROJECT_VERSION})
set(TS_DEB_RELEASE 1)
set(TS_DEB_MAINTAINER "Tessaro developers <dev@tessaro.com.cn>")
set(TS_DEB_LIBDIR /usr/${CMAKE_INSTALL_LIBDIR})
set(TS_SYSTEM_REGISTRY /var/lib/tessaro/com/registry.json)

# name|component|summary|description, one package each; the description is one paragraph.
set(TS_DEB_PACKAGES
  "tessaro-com|runtime|COM layer and scripting host of the Tessaro controls|The in-process server runtime (libts_com, libts_comqt) that creates the Pagina and Kadenz controls through the system registry, the comhost scripting host and the font aliases that map the Windows faces templates name to installed fonts."
  "pagina|pagina|bill-template engine, designer and printing tools|The template control PrintedFormX (libPagina), the pagina command-line tool for template files, layout and printing, the pagina-designer window and pagina-sample, which writes the sample cheque template."
  "kadenz|kadenz|payment-password control and device simulator|The Kadenz control (libKadenz) that computes payment passwords with the device on a serial port, the kadenz command-line tool and zfmm-sim, a device on a pseudo-terminal for trying it out."
  "tessaro-updater|updater|update program and release publisher|The updater, which checks the update server, downloads and verifies a release, backs up, installs and migrates the database, and upgrade-publish, which makes a release's signed info file."
  "zhangtai|desk|bill desk: fill, print and record bank bills and cheques|The desk a cashier signs in to: it fills a bill with its preview drawn by the template control, computes the payment password with the Kadenz control, prints on the bill type's printer and keeps the register of every cheque number (printed, spoiled, void), the cheque books and the payee book in an SQLite database. It also makes installation folders for the updater (zhangtai --make-installation)."
  "tessaro-dev|dev|development files for hosts of the Tessaro controls|Headers of the COM layer and of the Pagina and Kadenz controls' interfaces, the libts_com link, a CMake package configuration (find_package(Tessaro)) and a pkg-config file (tessaro-com).")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaro)
set(CPACK_PACKAGE_VENDOR "Tessaro")
set(CPACK_PACKAGE_CONTACT "${TS_DEB_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${TS_DEB_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.tessaro.com.cn/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime pagina kadenz updater desk dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TS_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TS_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries are found in the build tree while dpkg-shlibdeps works; the packages that
# hold them are named by the component dependencies below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_COMPONENT_PAGINA_DEPENDS runtime)
set(CPACK_COMPONENT_KADENZ_DEPENDS runtime)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
# The desk hosts both controls (created through the system registry their packages fill).
set(CPACK_COMPONENT_DESK_DEPENDS runtime pagina kadenz)
# The cheque commands of pagina compute the password through the Kadenz control; templates
# name Chinese faces that the font aliases map to these fonts.
set(CPACK_DEBIAN_PAGINA_PACKAGE_RECOMMENDS "kadenz, fonts-wqy-zenhei | fonts-wqy-microhei")
set(CPACK_DEBIAN_PAGINA_PACKAGE_SECTION graphics)
# An installation folder made by `zhangtai --make-installation` takes its updater from there.
# Qt loads its SQLite driver as a plugin, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_DESK_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_DESK_PACKAGE_RECOMMENDS "tessaro-updater, fonts-wqy-zenhei | fonts-wqy-microhei")
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)

# Per package: name, description, copyright and changelog, maintainer scripts.
set(TS_COPYRIGHT ${CMAKE_BINARY_DIR}/packaging/copyright)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE TS_LICENSE_TEXT)
if(NOT TS_LICENSE_TEXT MATCHES "Apache License[ \n]+Version 2\\.0, January 2004")
  message(FATAL_ERROR "LICENSE is not the Apache License 2.0 that packaging/debian/copyright.in describes")
endif()
# The licence's appendix holds the notice each file carries; the copyright file quotes it.
string(REGEX MATCH "Licensed under the Apache License[^\n]*\n(.*limitations under the License\\.)"
  TS_LICENSE_NOTICE "${TS_LICENSE_TEXT}")
string(REGEX REPLACE "\n[ ]*" "\n " TS_LICENSE_NOTICE "${TS_LICENSE_NOTICE}")
string(REGEX REPLACE "\n \n" "\n .\n" TS_LICENSE_NOTICE "${TS_LICENSE_NOTICE}")
configure_file(packaging/debian/copyright.in ${TS_COPYRIGHT} @ONLY)

# ts_wrap(TEXT OUT): TEXT broken into lines of at most 76 characters at spaces.
function(ts_wrap text out)
  string(REPLACE " " ";" words "${text}")
  set(result "")
  set(line "")
  foreach(w IN LISTS words)
    string(LENGTH "${line} ${w}" n)
    if(line STREQUAL "")
      set(line "${w}")
    elseif(n GREATER 76)
      string(APPEND result "${line}\n")
      set(line "${w}")
    else()
      string(APPEND line " ${w}")
    endif()
  endforeach()
  set(${out} "${result}${line}" PARENT_SCOPE)
endfunction()

foreach(entry IN LISTS TS_DEB_PACKAGES)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 pkg)
  list(GET fields 1 component)
  list(GET fields 2 summary)
  list(GET fields 3 description)
  string(TOUPPER ${component} C)
  set(CPACK_DEBIAN_${C}_PACKAGE_NAME ${pkg})
  ts_wrap("${description}" description)
  set(CPACK_COMPONENT_${C}_DESCRIPTION "${summary}\n${description}")

  install(FILES ${TS_COPYRIGHT} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${pkg} COMPONENT ${component})
  set(changelog ${CMAKE_BINARY_DIR}/packaging/${pkg}/changelog.Debian)
  set(TS_DEB_PACKAGE ${pkg})
  configure_file(packaging/debian/changelog.Debian.in ${changelog} @ONLY)
  execute_process(COMMAND gzip -9nf ${changelog} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${changelog} failed")
  endif()
  install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${pkg} COMPONENT ${component})

  set(scripts)
  foreach(script postinst prerm postrm)
    if(EXISTS ${PROJECT_SOURCE_DIR}/packaging/debian/${component}.${script}.in)
      configure_file(packaging/debian/${component}.${script}.in
        ${CMAKE_BINARY_DIR}/packaging/${pkg}/${script} @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                         WORLD_READ WORLD_EXECUTE)
      list(APPEND scripts ${CMAKE_BINARY_DIR}/packaging/${pkg}/${script})
    endif()
  endforeach()
  foreach(control triggers conffiles)
    if(EXISTS ${PROJECT_SOURCE_DIR}/packaging/debian/${component}.${control})
      configure_file(packaging/debian/${component}.${control}
        ${CMAKE_BINARY_DIR}/packaging/${pkg}/${control} COPYONLY)
      list(APPEND scripts ${CMAKE_BINARY_DIR}/packaging/${pkg}/${control})
    endif()
  endforeach()
  set(CPACK_DEBIAN_${C}_PACKAGE_CONTROL_EXTRA "${scripts}")
endforeach()

include(CPack)
