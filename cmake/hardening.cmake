# Debian's hardening (what dpkg-buildflags gives a package): a stack
# protector, the checked forms of the C library's string and memory functions
# (they need the optimiser, so not in Debug builds), and relocations made
# read-only before the program runs. The sanitizer and fuzz builds check all
# of that and more in their own way.
if(NOT QLPTAX_SANITIZE AND NOT QLPTAX_FUZZ)
  add_compile_options(-fstack-protector-strong
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE>
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro,-z,now)
endif()
