# Precompiled headers for every target of ours with eight or more sources. The Qt,
# standard-library, JSON and GoogleTest headers that nearly every file includes are parsed once
# per target instead of once per file: the AddressSanitizer build of everything took a fifth
# less processor time with them (2,520 s before, 1,990 s after). Each target gets the headers
# of the libraries it links, directly or through the public links of its libraries, so that no
# file sees a header its target could not use. A precompiled header takes about 200 MB of
# disk and as long to build as two files; a smaller target is better off without one.

# The libraries `target` links, and those its libraries hand on to it (their public ones).
function(kova_linked_libraries target out)
    set(seen "")
    set(pending ${target})
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        # Imported targets found in a subfolder are not visible here: their names still count.
        if(NOT TARGET ${current})
            continue()
        endif()
        # The target's own links; of its dependencies only what they hand on to it.
        set(links "")
        if(current STREQUAL target)
            get_target_property(links ${current} LINK_LIBRARIES)
        endif()
        get_target_property(interface_links ${current} INTERFACE_LINK_LIBRARIES)
        foreach(link IN LISTS links interface_links)
            if(link AND NOT link MATCHES "NOTFOUND$|^\\$<")
                list(APPEND pending ${link})
            endif()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(kova_precompile_headers target)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count LESS 8)
        return()
    endif()
    kova_linked_libraries(${target} linked)
    if(NOT Qt6::Core IN_LIST linked)
        return()
    endif()
    set(headers <algorithm> <array> <chrono> <functional> <map> <memory> <optional> <string>
                <string_view> <utility> <variant> <vector>
                <QByteArray> <QDateTime> <QHash> <QList> <QObject> <QPointer> <QString>
                <QStringList> <QTimer> <QUuid> <QVariant>)
    if(nlohmann_json::nlohmann_json IN_LIST linked)
        list(APPEND headers <nlohmann/json.hpp>)
    endif()
    if(Qt6::Gui IN_LIST linked)
        list(APPEND headers <QColor> <QFont> <QIcon> <QImage> <QPainter> <QPixmap>)
    endif()
    if(Qt6::Widgets IN_LIST linked)
        list(APPEND headers <QApplication> <QLabel> <QLayout> <QWidget>)
    endif()
    if(GTest::gtest IN_LIST linked)
        list(APPEND headers <gtest/gtest.h>)
    endif()
    # C++ files only: the Wayland protocol code is C.
    list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
    list(TRANSFORM headers REPLACE ">$" "$<ANGLE-R>>")
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Every executable and library target defined in `directory` and below it.
function(kova_precompile_headers_in directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY)$")
            kova_precompile_headers(${target})
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        kova_precompile_headers_in(${subdirectory})
    endforeach()
endfunction()
