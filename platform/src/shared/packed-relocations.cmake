# Relative relocations packed (DT_RELR) where the linker and C library know
# them, for the backends built with the host's compiler for Linux: a smaller
# executable (16 kB less of murkle-term in each running copy's memory) and
# less for the loader to do at start.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" MURKLE_LINKER_PACKS_RELOCS)
if(MURKLE_LINKER_PACKS_RELOCS)
  add_link_options(-Wl,-z,pack-relative-relocs)
endif()
