# Version.cmake - the program's one version number, the project's, as every compiler sees it.
#
# project(Korvane VERSION x.y.z) is the only place the number is written. Its
# three parts reach every C, C++ and resource compile (windres included) as
# KORVANE_VERSION_MAJOR, _MINOR and _PATCH; resources/resource.h turns them
# into the text the resource script shows. The packages, the metainfo, the
# manual page and the web page take PROJECT_VERSION directly.
add_compile_definitions(
  KORVANE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  KORVANE_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  KORVANE_VERSION_PATCH=${PROJECT_VERSION_PATCH})

# The day this version was released, for the metainfo's release entry, the
# manual page and the Debian changelog.
set(KORVANE_RELEASE_DATE 2026-12-18)
