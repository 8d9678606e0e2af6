# Installing the trainer like any other desktop program, and packaging it.
#
#   cmake --install <build> --prefix <dir>     the program plus, on Linux, its desktop entry,
#                                              AppStream metainfo, icons, manual page and docs
#   cpack --config <build>/CPackConfig.cmake   a Debian package on Linux, a zip elsewhere
#
# Only the program is installed: the tests, tools and benchmarks stay in the build tree.

include(GNUInstallDirs)

set(SORAMI_APP_ID "example.sorami.Sorami")
set(SORAMI_MAKER "Tarvinel")
set(SORAMI_PRODUCT_NAME "Sorami [Hiragana and Katakana]")
set(SORAMI_FILE_DESCRIPTION "${PROJECT_DESCRIPTION}")
set(SORAMI_FILE_VERSION "${PROJECT_VERSION}")
# The product version names the release line; the file version counts the builds within it.
set(SORAMI_PRODUCT_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
set(SORAMI_ICON_SIZES 32 48 64 128 256)

set(_sorami_packaging_dir "${CMAKE_CURRENT_LIST_DIR}/../packaging")
cmake_path(NORMAL_PATH _sorami_packaging_dir)
set(_sorami_icon_dir "${PROJECT_SOURCE_DIR}/resources/icons")

if(NOT TARGET sorami)
    message(FATAL_ERROR "Packaging: there is no 'sorami' target to install.")
endif()

# Directories that install and cpack create get the usual modes whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # The program links only to system libraries; a search path of its own would serve nothing.
    set_target_properties(sorami PROPERTIES INSTALL_RPATH "")
endif()

install(TARGETS sorami
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
    BUNDLE DESTINATION .)

# --- Windows: icon, version record and manifest inside the executable, Qt beside it ------------
if(WIN32)
    # sorami.ico is made from the icon PNGs, the small sizes scaled down from the 32 px one, every
    # frame 32-bit with alpha (the 256 px one PNG-compressed, as Windows expects):
    #   convert resources/icons/sorami-{256,128,64,48,32}.png \
    #           \( resources/icons/sorami-32.png -resize 24x24 \) \
    #           \( resources/icons/sorami-32.png -resize 16x16 \) \
    #           -type TrueColorAlpha -define png:color-type=6 packaging/sorami.ico
    set(SORAMI_ICO "${_sorami_packaging_dir}/sorami.ico")
    string(REPLACE "." "," SORAMI_FILE_VERSION_COMMAS "${SORAMI_FILE_VERSION}")
    string(REPLACE "." "," SORAMI_PRODUCT_VERSION_COMMAS "${SORAMI_PRODUCT_VERSION}")
    if(MSVC)
        # The MSVC linker writes the executable's manifest itself and merges this one into it.
        set(SORAMI_RC_MANIFEST "")
        target_sources(sorami PRIVATE "${_sorami_packaging_dir}/sorami.manifest")
    else()
        # 1 = the process's manifest, 24 = RT_MANIFEST
        set(SORAMI_RC_MANIFEST "1 24 \"${_sorami_packaging_dir}/sorami.manifest\"")
    endif()
    configure_file("${_sorami_packaging_dir}/sorami.rc.in" "${PROJECT_BINARY_DIR}/packaging/sorami.rc" @ONLY)
    target_sources(sorami PRIVATE "${PROJECT_BINARY_DIR}/packaging/sorami.rc")
    set_property(SOURCE "${PROJECT_BINARY_DIR}/packaging/sorami.rc" APPEND PROPERTY OBJECT_DEPENDS
        "${SORAMI_ICO}" "${_sorami_packaging_dir}/sorami.manifest")

    # Qt's libraries and plugins go next to the installed executable.
    if(COMMAND qt_generate_deploy_app_script)
        if(Qt6_VERSION VERSION_LESS 6.5)
            qt_generate_deploy_app_script(TARGET sorami FILENAME_VARIABLE _sorami_deploy_script)
        else()
            qt_generate_deploy_app_script(TARGET sorami OUTPUT_SCRIPT _sorami_deploy_script)
        endif()
        install(SCRIPT "${_sorami_deploy_script}")
    endif()
endif()

# --- Linux and other freedesktop systems: menu entry, software-centre data, icons ------------
if(UNIX AND NOT APPLE)
    install(FILES "${_sorami_packaging_dir}/${SORAMI_APP_ID}.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
    install(FILES "${_sorami_packaging_dir}/${SORAMI_APP_ID}.metainfo.xml"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
    foreach(_size IN LISTS SORAMI_ICON_SIZES)
        install(FILES "${_sorami_icon_dir}/sorami-${_size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps"
            RENAME "${SORAMI_APP_ID}.png")
    endforeach()

    # Manual page and the Debian docs, compressed the way Debian ships them (gzip -9n: best
    # compression, no name or time stamp, so that rebuilding gives the same bytes).
    find_program(SORAMI_GZIP gzip)
    set(_sorami_man "${_sorami_packaging_dir}/sorami.1")
    set(_sorami_changelog "${_sorami_packaging_dir}/changelog")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${_sorami_man}" "${_sorami_changelog}")
    if(SORAMI_GZIP)
        file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/packaging")
        foreach(_doc IN ITEMS man changelog)
            get_filename_component(_name "${_sorami_${_doc}}" NAME)
            execute_process(COMMAND "${SORAMI_GZIP}" -9n -c "${_sorami_${_doc}}"
                OUTPUT_FILE "${PROJECT_BINARY_DIR}/packaging/${_name}.gz"
                COMMAND_ERROR_IS_FATAL ANY)
            set(_sorami_${_doc} "${PROJECT_BINARY_DIR}/packaging/${_name}.gz")
        endforeach()
    endif()
    install(FILES "${_sorami_man}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
    install(FILES "${_sorami_changelog}" "${_sorami_packaging_dir}/copyright"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/sorami")

    # A release missing from the metainfo would show software centres an outdated version.
    file(READ "${_sorami_packaging_dir}/${SORAMI_APP_ID}.metainfo.xml" _sorami_metainfo)
    string(FIND "${_sorami_metainfo}" "<release version=\"${PROJECT_VERSION}\"" _sorami_release_at)
    if(_sorami_release_at EQUAL -1)
        message(WARNING "Packaging: ${SORAMI_APP_ID}.metainfo.xml has no release entry for ${PROJECT_VERSION}.")
    endif()
endif()

# --- CPack ---------------------------------------------------------------------------------
set(CPACK_PACKAGE_NAME "sorami")
set(CPACK_PACKAGE_VENDOR "${SORAMI_MAKER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${SORAMI_FILE_DESCRIPTION}")
# Debian shows the description as written: lines kept short, paragraphs apart.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A trainer for reading the Japanese kana scripts, hiragana and katakana.\n"
    "It shows one kana character at a time: you type its romanisation and\n"
    "see at once whether it was right, the expected answer and how far\n"
    "through the quiz you are.\n"
    "\n"
    "Quizzes ask hiragana, katakana or both, from 1 to 999 questions, with\n"
    "an optional script hint, and can ask the kana you got wrong again first.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${PROJECT_HOMEPAGE_URL}")
set(CPACK_PACKAGE_CONTACT "${SORAMI_MAKER} <packages@sorami.example>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Sorami")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "TGZ")
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build[^/]*/" "/out/" "/[.]cache/")

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(CPACK_GENERATOR "DEB")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION "education")
    set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
    # The library packages come from what the executable links (dpkg-shlibdeps). Qt's platform
    # plugin (xcb) and its JPEG image plugin are loaded at run time, out of shlibdeps' sight; on
    # Debian both are part of libqt6gui6, which the link to QtGui already brings in.
    # The one run-time need no library names is the typeface: the windows' texts are laid out
    # for DejaVu Sans, which the program asks for by name, while fontconfig would be content
    # with any of several other families. scripts/check-package.sh checks every library and
    # font the running program has loaded against the package's dependencies.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Qt's Wayland platform plugin is a package of its own (qt6-wayland). Without it, on a Wayland
    # session with no X server (XWayland off or absent) the program cannot open a window at all
    # and ends at once; a Recommends would leave exactly those systems, installed without
    # recommends, with a trainer that never starts. So it is a dependency, though X11 desktops
    # do not load it.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-wayland")
    # DejaVu has no kana. A learner may write a name in kana (through an input method); the
    # name box and the results window draw it in a Japanese face, IPAex Gothic first (6 MB),
    # any other Japanese gothic face otherwise. Without one the name shows as missing-glyph
    # boxes; everything else the program writes is Latin.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipaexfont-gothic | fonts-japanese-gothic")
else()
    set(CPACK_GENERATOR "ZIP")
endif()

include(CPack)
