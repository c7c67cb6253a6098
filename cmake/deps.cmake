# Third-party libraries, all from Debian 12. Imported targets keep their headers SYSTEM.
find_package(Threads REQUIRED)
find_package(fmt 9 REQUIRED)
find_package(spdlog 1.10 REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(CLI11 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(pugixml 1.13 REQUIRED)
find_package(PkgConfig REQUIRED)
# inflating ZIP entries (ISA-L's igzip: the same raw deflate, about three times zlib's speed)
pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET libisal)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
# The desktop program's windows and pages (app/gtk only; scripts/setup installs them).
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
# The display's GL renderer, read through GTK's own GL loader (libgtk-3-dev brings it).
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst x11)  # the GUI tests press mouse buttons
# The tray icon, shown by panels that host status notifier items.
pkg_check_modules(APPINDICATOR REQUIRED IMPORTED_TARGET ayatana-appindicator3-0.1)
# Desktop notifications (app/gtk only).
pkg_check_modules(LIBNOTIFY REQUIRED IMPORTED_TARGET libnotify)
# The test bridge's plain main loop.
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
find_program(VANDU_GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)
# writing ZIP archives (the diagnostics archive)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
# reading xz-compressed tar archives (the Linux ffmpeg release)
find_package(LibArchive 3 REQUIRED)
# the logind sleep inhibitor that keeps the computer awake while downloads run
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
# Registrable domains (nuvex-base/url): the public suffix list of the same-site tests (libpsl, which reads the
# publicsuffix package's list).
pkg_check_modules(PSL REQUIRED IMPORTED_TARGET libpsl)
# The phone relay's USB file transfer (MTP): only nuvex-engine/relay/mtp/libmtp_backend.cpp includes it.
pkg_check_modules(LIBMTP REQUIRED IMPORTED_TARGET libmtp)
# BitTorrent: only nuvex-torrent's .cpp files include its headers (scripts/check-includes).
find_package(LibtorrentRasterbar 2.0 REQUIRED)
# libtorrent is built with these two Boost.Asio settings and hands them to whatever links it; every
# other file that includes Boost.Asio must see the same, or one program holds two different copies
# of Asio's inline functions and the linker keeps either (a Debug build then made the loopback
# endpoint's accept operation at address null).
add_compile_definitions(BOOST_ASIO_ENABLE_CANCELIO BOOST_ASIO_NO_DEPRECATED)
# nlohmann-json: the test launchers' and a benchmark's reference reader (testing/ and bench/ are
# built in every preset, the fuzz one too).
find_package(nlohmann_json 3 REQUIRED)
if(VANDU_TESTS)
  find_package(GTest REQUIRED)
endif()
find_package(benchmark QUIET)
