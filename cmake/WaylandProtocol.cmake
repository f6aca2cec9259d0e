# kova_wayland_protocol(TARGET XML): generates the client header and glue code of the Wayland
# protocol in XML with wayland-scanner at build time and adds them to TARGET (a library or
# program). The header is <BASENAME-client-protocol.h>, found through TARGET's include path.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
find_program(KOVA_WAYLAND_SCANNER wayland-scanner REQUIRED)

function(kova_wayland_protocol target xml)
    get_filename_component(base ${xml} NAME_WE)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
    set(header ${out}/${base}-client-protocol.h)
    set(code ${out}/${base}-protocol.c)
    add_custom_command(
        OUTPUT ${header} ${code}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
        COMMAND ${KOVA_WAYLAND_SCANNER} client-header ${xml} ${header}
        COMMAND ${KOVA_WAYLAND_SCANNER} private-code ${xml} ${code}
        DEPENDS ${xml}
        COMMENT "Generating the Wayland glue of ${base}"
        VERBATIM)
    # The glue is C; compile it as C inside the C++ project.
    set_source_files_properties(${code} PROPERTIES LANGUAGE C)
    target_sources(${target} PRIVATE ${header} ${code})
    target_include_directories(${target} PRIVATE ${out})
    target_link_libraries(${target} PRIVATE PkgConfig::WAYLAND_CLIENT)
endfunction()
