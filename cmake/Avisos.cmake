# Warnings for our own targets only, linked PRIVATE so that they never leak to users.
add_library(fentravo_avisos INTERFACE)
if(MSVC)
  target_compile_options(fentravo_avisos INTERFACE /W4 /permissive-)
else()
  target_compile_options(fentravo_avisos INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                                   -Wno-sign-conversion
                                                   $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endif()
