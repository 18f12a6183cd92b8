# Install rules: programs, shared libraries with versioned SONAMEs, the font aliases, desktop
# files, icons, manual pages, documentation, and the development files (the COM layer's
# headers, the two controls' interface headers, a CMake package config and a pkg-config file).
#
# Every rule names one of these components, which are also the Debian packages (Package.cmake):
#   runtime  the COM layer (libts_com, libts_comqt), comhost, the font aliases
#   pagina   pagina, pagina-designer, pagina-sample and the template control libPagina
#   kadenz   kadenz, zfmm-sim and the payment-password control libKadenz
#   updater  updater and upgrade-publish
#   desk     zhangtai (the bill desk), its shipped templates, desktop entry and icon
#   dev      headers, libts_com.so, TessaroConfig.cmake, tessaro-com.pc
# Tests, benchmarks and fuzz targets are not installed.
include(CMakePackageConfigHelpers)

set(TS_PACKAGE_DOCS ${CMAKE_INSTALL_DATADIR}/doc)

# Shared libraries carry the project's version; the SONAME changes with its major number.
foreach(lib ts_com ts_comqt Pagina kadenz_control)
  if(TARGET ${lib})
    set_target_properties(${lib} PROPERTIES
      VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  endif()
endforeach()
# The COM layer's headers are found as "platform/com/..." from the installed include folder.
target_include_directories(ts_com INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/tessaro>)
set_target_properties(ts_com PROPERTIES EXPORT_NAME com)
target_compile_features(ts_com INTERFACE cxx_std_20)

# ts_install_programs(COMPONENT c TARGETS ...): programs that exist in this configuration.
function(ts_install_programs component)
  foreach(t ${ARGN})
    if(TARGET ${t})
      install(TARGETS ${t} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
    endif()
  endforeach()
endfunction()

ts_install_programs(runtime comhost)
ts_install_programs(pagina pagina pagina-designer pagina-sample)
ts_install_programs(kadenz kadenz zfmm-sim)
ts_install_programs(updater updater upgrade-publish)
ts_install_programs(desk zhangtai)

# The COM layer: the runtime library, its development link in the dev package.
install(TARGETS ts_com EXPORT TessaroTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
install(TARGETS ts_comqt LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
  NAMELINK_SKIP)
# The controls are loaded by dlopen through the registry, not linked: their unversioned name
# is the one the tools register by default (../lib/libKadenz.so, ../lib/libPagina.so), so it
# ships with the control.
if(TARGET Pagina)
  install(TARGETS Pagina LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT pagina)
endif()
install(TARGETS kadenz_control LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT kadenz)

# ts_install_etc(COMPONENT FILE FOLDER): FILE into FOLDER below /etc for the prefix /usr (as
# the packages install it, where it is a conffile: packaging/debian/*.conffiles), else below
# PREFIX/etc, so that an installation into a folder of its own writes nothing outside it.
function(ts_install_etc component file folder)
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(etc \"/etc\")
    else()
      set(etc \"\${CMAKE_INSTALL_PREFIX}/etc\")
    endif()
    file(INSTALL DESTINATION \"\${etc}/${folder}\" TYPE FILE
      PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES \"${file}\")
  " COMPONENT ${component})
endfunction()

# Font aliases: the file in the prefix's fontconfig folder, enabled in the system's (or, for a
# prefix other than /usr, the prefix's) fonts/conf.d. In /etc it is a copy of the file and a
# conffile of the package: dpkg asks before it replaces a file an administrator put there, and
# keeps an administrator's change or removal across upgrades. Inside a prefix it is a relative
# link, so the tree can move.
set(TS_FONT_CONF 60-tessaro-font-aliases.conf)
set(TS_FONT_SOURCE ${PROJECT_SOURCE_DIR}/platform/gdi/fonts/${TS_FONT_CONF})
install(FILES ${TS_FONT_SOURCE}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/fontconfig/conf.avail COMPONENT runtime)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    file(INSTALL DESTINATION \"/etc/fonts/conf.d\" TYPE FILE
      PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES \"${TS_FONT_SOURCE}\")
  else()
    set(conf_d \"\${CMAKE_INSTALL_PREFIX}/etc/fonts/conf.d\")
    file(RELATIVE_PATH target \"\${conf_d}\"
      \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/fontconfig/conf.avail/${TS_FONT_CONF}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${conf_d}\")
    message(STATUS \"Installing: \$ENV{DESTDIR}\${conf_d}/${TS_FONT_CONF} -> \${target}\")
    file(CREATE_LINK \"\${target}\" \"\$ENV{DESTDIR}\${conf_d}/${TS_FONT_CONF}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\$ENV{DESTDIR}\${conf_d}/${TS_FONT_CONF}\")
  endif()
" COMPONENT runtime)

# The payment-password device: the machine's port map (all comments until an administrator
# fills it in) and the udev rule that names devices on USB-serial adapters /dev/tessaro-zfmmN
# and gives them to the group dialout.
ts_install_etc(kadenz ${PROJECT_SOURCE_DIR}/packaging/etc/ports.conf tessaro)
install(FILES packaging/udev/70-tessaro-zfmm.rules DESTINATION lib/udev/rules.d COMPONENT kadenz)

# Desktop entries and their icons.
if(TARGET pagina-designer)
  install(FILES packaging/desktop/pagina-designer.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT pagina)
  install(FILES packaging/icons/pagina-designer.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT pagina)
  # Template files (*.tpl) open in the designer from a file manager.
  install(FILES packaging/mime/pagina.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages COMPONENT pagina)
endif()
# The desk: the templates a new installation starts with (share/zhangtai/Template, found from
# the program as ../share/zhangtai/Template), its menu entry and icon, and its schema.
if(TARGET zhangtai)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/share/zhangtai/Template/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/zhangtai/Template COMPONENT desk
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  install(FILES packaging/desktop/zhangtai.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desk)
  install(FILES packaging/icons/zhangtai.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT desk)
  install(FILES docs/desk-schema.md docs/desk-installation.md
    DESTINATION ${TS_PACKAGE_DOCS}/zhangtai COMPONENT desk)
endif()
# The updater has no menu entry of its own: it works only inside an installation folder, so
# the entry is an example for sites to adapt to their installation, beside the example policy.
install(FILES packaging/desktop/tessaro-updater.desktop packaging/updater.conf
  DESTINATION ${TS_PACKAGE_DOCS}/tessaro-updater/examples COMPONENT updater)
install(FILES packaging/icons/tessaro-updater.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT updater)

# Manual pages, compressed as Debian keeps them; each goes with its program's component.
find_program(TS_GZIP gzip REQUIRED)
function(ts_man_component program out)
  if(program MATCHES "^pagina")
    set(${out} pagina PARENT_SCOPE)
  elseif(program MATCHES "^(kadenz|zfmm-sim)$")
    set(${out} kadenz PARENT_SCOPE)
  elseif(program MATCHES "^(updater|upgrade-publish)$")
    set(${out} updater PARENT_SCOPE)
  elseif(program STREQUAL "zhangtai")
    set(${out} desk PARENT_SCOPE)
  else()
    set(${out} runtime PARENT_SCOPE)
  endif()
endfunction()
# The pages of docs/man (English, into man1), docs/man/zh_CN and docs/man/zh_TW (Simplified
# and Traditional Chinese, into zh_CN/man1 and zh_TW/man1, found by `man -L zh_CN` and
# `man -L zh_TW`).
set(TS_MAN_OUTPUTS)
foreach(language "" zh_CN zh_TW)
  file(GLOB pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${language}/*.1)
  set(outdir ${CMAKE_BINARY_DIR}/man/${language})
  foreach(page ${pages})
    get_filename_component(name ${page} NAME)
    get_filename_component(program ${page} NAME_WE)
    set(out ${outdir}/${name}.gz)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
      COMMAND ${TS_GZIP} -9nc ${page} > ${out}
      DEPENDS ${page} VERBATIM)
    list(APPEND TS_MAN_OUTPUTS ${out})
    ts_man_component(${program} component)
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}/man1
      COMPONENT ${component})
  endforeach()
endforeach()
add_custom_target(man_pages ALL DEPENDS ${TS_MAN_OUTPUTS})

# Documentation: the README with every program, the formats beside the components that read
# them, and the copyright and Debian changelog of every package (Package.cmake).
install(FILES README.md DESTINATION ${TS_PACKAGE_DOCS}/tessaro-com COMPONENT runtime)
install(FILES docs/com-layer.md DESTINATION ${TS_PACKAGE_DOCS}/tessaro-dev COMPONENT dev)
install(FILES docs/template-file.md docs/bill-profile.md docs/printer-profiles.md
  DESTINATION ${TS_PACKAGE_DOCS}/pagina COMPONENT pagina)
install(FILES docs/device-frame.md DESTINATION ${TS_PACKAGE_DOCS}/kadenz COMPONENT kadenz)
install(FILES docs/info-file.md docs/backup-archive.md docs/updater-policy.md
  DESTINATION ${TS_PACKAGE_DOCS}/tessaro-updater COMPONENT updater)

# Development files: the COM layer's public headers and the controls' interface headers.
set(TS_INCLUDE ${CMAKE_INSTALL_INCLUDEDIR}/tessaro)
install(FILES
  platform/com/base.h platform/com/client.h platform/com/com.h platform/com/connection.h
  platform/com/dispatch.h platform/com/errorinfo.h platform/com/interfaces.h
  platform/com/server.h platform/com/typelib.h platform/com/variant.h
  DESTINATION ${TS_INCLUDE}/platform/com COMPONENT dev)
install(FILES designer/Pagina_TLB.h DESTINATION ${TS_INCLUDE}/designer COMPONENT dev)
install(FILES paydevice/KadenzCtrl.h DESTINATION ${TS_INCLUDE}/paydevice COMPONENT dev)

# find_package(Tessaro) gives Tessaro::com; pkg-config gives tessaro-com.
set(TS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tessaro)
install(EXPORT TessaroTargets NAMESPACE Tessaro:: DESTINATION ${TS_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(packaging/TessaroConfig.cmake.in
  ${CMAKE_BINARY_DIR}/packaging/TessaroConfig.cmake INSTALL_DESTINATION ${TS_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/TessaroConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/packaging/TessaroConfig.cmake
  ${CMAKE_BINARY_DIR}/packaging/TessaroConfigVersion.cmake
  DESTINATION ${TS_CMAKE_DIR} COMPONENT dev)
configure_file(packaging/tessaro-com.pc.in ${CMAKE_BINARY_DIR}/packaging/tessaro-com.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/tessaro-com.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
