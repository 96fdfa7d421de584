# The Windows build: Uninstall.exe, its probe build, the stand-ins and the
# tests that run under Wine.
enable_language(RC)

# The program's own start-up (src/runtime/; why it has one is said at the
# top of src/runtime/process_entry.cpp): the process entry, the delay-load
# helper and the process-wide objects, each core's archive of its own.
file(GLOB RUNTIME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/runtime/*.cpp)
# Windows code: every source under src/ but the runtime, WinMain and the
# portable core. WinMain goes into the executables only: the test programs,
# which link the core, have a main of their own.
file(GLOB_RECURSE PRODUCT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
set(EXE_ONLY_SOURCES src/app/main.cpp)
list(TRANSFORM EXE_ONLY_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE EXE_ONLY_SOURCE_PATHS)
list(REMOVE_ITEM PRODUCT_SOURCES ${EXE_ONLY_SOURCE_PATHS} ${RUNTIME_SOURCES} ${PORTABLE_SOURCE_PATHS})

set(PRODUCT_LIBS ole32 oleaut32 uuid shell32 shlwapi advapi32 user32 gdi32 comdlg32)
# No -fdata-sections: mingw then places zero-filled data in .data sections
# of the file instead of .bss.
# Stack frames larger than a page must touch each page in turn, or they skip
# the guard page below the stack. The runtime's probe (___chkstk_ms) makes
# GCC store every call's arguments into a block reserved in the frame, several
# bytes a call more than pushing them; so large frames are probed inline,
# page by page (-fstack-clash-protection), and arguments are pushed.
set(STACK_OPTIONS -mno-stack-arg-probe -fstack-clash-protection -mno-accumulate-outgoing-args)
# Data aligned as the ABI asks: GCC would otherwise align every array of 32
# bytes or more to 32, padding that nothing here reads with instructions
# that need it.
# Constants of equal bytes are stored once: the program's names of keys and
# values repeat across units ("Molvane" names the product, a ProgID and a
# folder), and nothing compares their addresses.
set(DATA_OPTIONS -malign-data=abi -fmerge-all-constants)
# Optimisations that make this program's code longer at -Oz, each measured
# on the whole executable: inlining a function into its one caller and
# partial inlining (which copy code where the call was one instruction),
# sibling calls and caller-saved registers (which move more than they save
# here), loop-invariant motion and the loop and dominator optimisers (which
# duplicate the tests of short loops).
set(SIZE_OPTIONS -fno-inline-functions-called-once -fno-partial-inlining -fno-optimize-sibling-calls -fno-caller-saves
  -fno-tree-loop-im -fno-tree-loop-optimize -fno-tree-dominator-opts)
set(PRODUCT_COMPILE_OPTIONS -Wall -Wextra ${MOLVANE_OWN_CODE_OPTIONS} -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -fno-unwind-tables -ffunction-sections -fomit-frame-pointer
  -mpreferred-stack-boundary=2 -Oz -fno-tree-loop-distribute-patterns ${STACK_OPTIONS} ${DATA_OPTIONS} ${SIZE_OPTIONS})
set(OUT_DIR ${CMAKE_BINARY_DIR}/out)
set(PROBE_DIR ${CMAKE_BINARY_DIR}/probe)

# Icons are drawn by a script at build time.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ICON_DIR ${CMAKE_BINARY_DIR}/icons)
add_custom_command(OUTPUT ${ICON_DIR}/xqvicon.ico ${ICON_DIR}/delicon.ico
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ICON_DIR}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/icons/make_icons.py ${ICON_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/icons/make_icons.py)
add_custom_target(icons DEPENDS ${ICON_DIR}/xqvicon.ico ${ICON_DIR}/delicon.ico)

# Args: the core's name, the name of its portable core, then definitions.
# The core is its Windows code (NAME_windows), its portable core and its
# runtime (NAME_runtime), linked as one group: the portable code uses the
# error tally that the runtime defines with the other process-wide objects,
# and the runtime calls into both. A program takes from the runtime's
# archive only what it lacks: the executables, linked without the C
# runtime's start-up, take all of it; the test programs keep the C
# runtime's entry and atexit (crt2.o, the first object they link) and take
# only the process-wide objects.
function(molvane_core name portable)
  molvane_portable_library(${portable} ${ARGN})
  target_compile_options(${portable} PRIVATE ${PRODUCT_COMPILE_OPTIONS})
  add_library(${name}_windows STATIC ${PRODUCT_SOURCES})
  add_library(${name}_runtime STATIC ${RUNTIME_SOURCES})
  foreach(part ${name}_windows ${name}_runtime)
    target_include_directories(${part} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${part} PRIVATE ${PRODUCT_COMPILE_OPTIONS})
    target_compile_definitions(${part} PUBLIC WINVER=0x0500 _WIN32_WINNT=0x0500 _WIN32_IE=0x0500 ${ARGN})
  endforeach()
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE "$<LINK_GROUP:RESCAN,${name}_windows,${portable},${name}_runtime>"
    ${PRODUCT_LIBS})
endfunction()

# The release core and the probe core, which records what tests observe
# (help calls, pass counts, fault points); the release build holds none of it.
# The executables' cores are optimised across units; the probe core of the
# test programs and the portable core of the tools need not be.
molvane_core(molvane_core molvane_portable_exe)
molvane_core(molvane_probe_exe_core molvane_portable_probe_exe MOLVANE_TEST_HOOKS=1)
set_target_properties(molvane_core_windows molvane_core_runtime molvane_portable_exe molvane_probe_exe_core_windows
  molvane_probe_exe_core_runtime molvane_portable_probe_exe PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
molvane_core(molvane_probe_core molvane_portable_probe MOLVANE_TEST_HOOKS=1)
molvane_portable_library(molvane_portable)
target_compile_options(molvane_portable PRIVATE ${PRODUCT_COMPILE_OPTIONS})
molvane_tally_library(molvane_tally)

# Every resource script (the executables', the language modules') finds the
# texts and layouts of src/res and the drawn icons.
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${CMAKE_SOURCE_DIR}/src/res -I${ICON_DIR}")

# Every DLL but kernel32, advapi32 and msvcrt is loaded at its first call,
# so the service modes, which show no window, make no link and touch no
# shell folder, never pay for them. A function missing from these lists
# still links, through the ordinary import library (and the import test
# then names its DLL). The tables the helper reads and a four-byte thunk
# per function are written from the lists at build time (no unused jump per
# function, as dlltool's delay-load libraries have).
enable_language(ASM)
set(DELAY_DEFS)
foreach(dll user32 gdi32 ole32 shell32)
  list(APPEND DELAY_DEFS ${CMAKE_SOURCE_DIR}/cmake/delayload/${dll}.def)
endforeach()
set(DELAY_IMPORTS ${CMAKE_BINARY_DIR}/delayload/delay_imports.s)
add_custom_command(OUTPUT ${DELAY_IMPORTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/delayload
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/delayload/delay_imports.py ${DELAY_IMPORTS} ${DELAY_DEFS}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/delayload/delay_imports.py ${DELAY_DEFS})
add_library(molvane_delay_imports OBJECT ${DELAY_IMPORTS})
# Only the slots, data whose references --gc-sections does not follow, lead
# to the thunks: the symbol named here keeps them.
target_link_options(molvane_delay_imports INTERFACE -Wl,-u,__delay_load_thunks)
# The helper that binds them is the runtime's (src/runtime/delay_load.cpp).
# ld crashes when kernel32's import library comes after the helper on the
# command line; the compiler driver names kernel32 last for every program
# anyway, so CMake's own copy of it is dropped.
string(REPLACE "-lkernel32" "" CMAKE_CXX_STANDARD_LIBRARIES "${CMAKE_CXX_STANDARD_LIBRARIES}")

# Size: no unwind tables (nothing throws or unwinds), unused functions
# dropped, code optimised across units, and only the start-up the program
# uses (src/runtime/ in place of the C runtime's).
# Address-space randomisation and no-execute stay, with the relocations
# they need.
set(EXE_LINK_OPTIONS -Oz -fno-tree-loop-distribute-patterns ${STACK_OPTIONS} ${DATA_OPTIONS} ${SIZE_OPTIONS} -static -s -nostartfiles -Wl,-e,_ProcessEntry@0 -Wl,--gc-sections
  -Wl,--nxcompat -Wl,--dynamicbase -Wl,--no-insert-timestamp -Wl,-T,${CMAKE_SOURCE_DIR}/cmake/no-unwind-tables.ld)
function(molvane_exe name core outdir)
  add_executable(${name} WIN32 ${EXE_ONLY_SOURCES} src/res/uninstall.rc)
  add_dependencies(${name} icons)
  target_compile_options(${name} PRIVATE ${PRODUCT_COMPILE_OPTIONS})
  # An object, not an archive: its slots then come before any ordinary import
  # library, wherever the linker meets that on the command line.
  target_link_libraries(${name} PRIVATE ${core} molvane_delay_imports)
  target_link_options(${name} PRIVATE ${EXE_LINK_OPTIONS})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME Uninstall RUNTIME_OUTPUT_DIRECTORY ${outdir}
    INTERPROCEDURAL_OPTIMIZATION ON)
endfunction()
molvane_exe(Uninstall molvane_core ${OUT_DIR})
molvane_exe(UninstallProbe molvane_probe_exe_core ${PROBE_DIR})

# The English language module: resources only, the same layouts.
add_library(EnglishModule SHARED src/res/xqvlng.rc tools/module_entry/module_entry.c)
add_dependencies(EnglishModule icons)
set_target_properties(EnglishModule PROPERTIES OUTPUT_NAME xqvlng PREFIX "" LINKER_LANGUAGE C
  RUNTIME_OUTPUT_DIRECTORY ${OUT_DIR}/english)
target_link_options(EnglishModule PRIVATE -nostdlib -Wl,-e,_ResourceModuleEntry@12 -s)

file(GLOB COMPANION_CMAKE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*/CMakeLists.txt)
foreach(dir ${COMPANION_CMAKE})
  get_filename_component(d ${dir} DIRECTORY)
  add_subdirectory(${d})
endforeach()
add_subdirectory(standins)
add_subdirectory(scripts/answer)

include(cmake/wine_tests.cmake)
add_subdirectory(bench)
