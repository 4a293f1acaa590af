# Debian's compiler and linker flags, as a package of the distribution is
# built with them: dpkg-buildflags with every hardening feature (fortified
# functions, stack protector, format checks, read-only relocations bound at
# start-up; position-independent executables are the compiler's default)
# and the source folder mapped to "." in debugging information and
# __FILE__, so the build folder leaves no trace in the binaries. The build
# type still decides the optimisation and debugging information.
option(SATROVE_DEBIAN_BUILDFLAGS "Compile and link with the flags of dpkg-buildflags (hardening)" OFF)
if(NOT SATROVE_DEBIAN_BUILDFLAGS)
  return()
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
foreach(_kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${_kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(_flags UNIX_COMMAND "${_flags}")
  list(FILTER _flags EXCLUDE REGEX "^-(O[0-9s]?|g)$")
  set(_debian_${_kind} ${_flags})
endforeach()
message(STATUS "Debian's flags: ${_debian_CPPFLAGS} ${_debian_CXXFLAGS} | ${_debian_LDFLAGS}")
add_compile_options(${_debian_CPPFLAGS} ${_debian_CXXFLAGS})
add_link_options(${_debian_LDFLAGS})
