# The browser build: the engine, the game and the reused parts of platform/sdl
# compiled by Emscripten into build/web/web/ (knotty-paws.js, .wasm, .data and
# our own index.html). The libraries come from scripts/web-deps (KP_WEB_DEPS);
# the sounds are the native build's (the sound tool runs on this machine, not in
# the browser), compressed here. docs/web.md.
set(KP_WEB_DEPS "" CACHE PATH "Prefix of the libraries built by scripts/web-deps")
set(KP_NATIVE_ASSETS_DIR "${CMAKE_SOURCE_DIR}/build/default/assets" CACHE PATH
    "Generated assets of the native build (the synthesised sounds, the coats, the string tables)")
if(NOT KP_WEB_DEPS OR NOT EXISTS "${KP_WEB_DEPS}/.complete")
  message(FATAL_ERROR "KP_WEB_DEPS must name the prefix scripts/web-deps built (scripts/web sets it)")
endif()
list(APPEND CMAKE_PREFIX_PATH "${KP_WEB_DEPS}")
list(APPEND CMAKE_FIND_ROOT_PATH "${KP_WEB_DEPS}")

# Paths inside the browser's file system, where the page's data package puts them.
set(KP_ASSETS_DIR "/assets")
set(KP_GENERATED_ASSETS_DIR "/generated")

# Exceptions are part of the game's error handling (damaged files, bad settings).
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# Header-only libraries from the machine's Debian packages, copied so that no
# host header folder (with glibc's headers beside them) is on the include path.
set(KP_WEB_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
foreach(dir nlohmann spdlog fmt)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing (scripts/setup installs it)")
  endif()
  file(COPY "/usr/include/${dir}" DESTINATION "${KP_WEB_HEADERS}")
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${KP_WEB_HEADERS}")
add_library(spdlog::spdlog INTERFACE IMPORTED)
target_include_directories(spdlog::spdlog INTERFACE "${KP_WEB_HEADERS}")
target_compile_definitions(spdlog::spdlog INTERFACE SPDLOG_HEADER_ONLY FMT_HEADER_ONLY SPDLOG_NO_THREAD_ID)

# Only the libraries built here: the Emscripten sysroot has a stand-in SDL2
# package that would switch on its downloading ports.
find_package(box2d REQUIRED CONFIG PATHS "${KP_WEB_DEPS}" NO_DEFAULT_PATH)
find_package(SDL2 REQUIRED CONFIG PATHS "${KP_WEB_DEPS}" NO_DEFAULT_PATH)
find_package(SDL2_ttf REQUIRED CONFIG PATHS "${KP_WEB_DEPS}" NO_DEFAULT_PATH)
# SDL2_image's package file asks for libpng even though its PNG loader here is
# the bundled stb_image: the library is named directly instead.
find_library(KP_SDL2_IMAGE_LIBRARY SDL2_image PATHS "${KP_WEB_DEPS}/lib" NO_DEFAULT_PATH REQUIRED)
add_library(SDL2_image::SDL2_image-static STATIC IMPORTED)
set_target_properties(SDL2_image::SDL2_image-static PROPERTIES IMPORTED_LOCATION "${KP_SDL2_IMAGE_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${KP_WEB_DEPS}/include/SDL2" INTERFACE_LINK_LIBRARIES SDL2::SDL2-static)
find_package(SDL2_mixer REQUIRED CONFIG PATHS "${KP_WEB_DEPS}" NO_DEFAULT_PATH)
find_package(zstd REQUIRED CONFIG PATHS "${KP_WEB_DEPS}" NO_DEFAULT_PATH)

enable_testing()
add_subdirectory(engine)
add_subdirectory(game)
add_subdirectory(platform/web)
add_subdirectory(apps/knotty-paws)
add_subdirectory(tests/web)

