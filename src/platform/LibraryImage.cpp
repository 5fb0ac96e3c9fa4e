/*
 * Reads the ELF structures of this library and of the running program from memory. The library's
 * program headers, found from the address of its own ELF header, give its build ID and the address
 * it was linked for. The program's tables, found through the dynamic linker, show which library
 * variables it has copied.
 */
#include "platform/LibraryImage.h"

#include <dlfcn.h>
#include <link.h>

#include <span>

/// The linker defines this as the ELF header of the library, under a name of its own.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" [[gnu::visibility("hidden")]] const Elf64_Ehdr __ehdr_start;

namespace zul {
namespace {

#ifdef __aarch64__
constexpr uint32_t kCopyRelocation = R_AARCH64_COPY;
#else
constexpr uint32_t kCopyRelocation = R_X86_64_COPY;
#endif

uintptr_t LoadAddress() { return reinterpret_cast<uintptr_t>(&__ehdr_start); }

std::span<const Elf64_Phdr> Segments() {
  return {reinterpret_cast<const Elf64_Phdr*>(LoadAddress() + __ehdr_start.e_phoff), __ehdr_start.e_phnum};
}

std::string_view FindBuildId(const Elf64_Phdr& notes) {
  // Rounds up to the segment's alignment: with 4, a size of 5 becomes 8. For the name "GNU" with
  // its final zero, the contents start after 12 + 4 = 16 bytes.
  const auto padded = [&](size_t size) { return (size + notes.p_align - 1) / notes.p_align * notes.p_align; };
  const char* next = reinterpret_cast<const char*>(LoadAddress() + notes.p_offset);
  for (const char* end = next + notes.p_filesz; next < end;) {
    const auto* note = reinterpret_cast<const Elf64_Nhdr*>(next);
    const char* contents = next + padded(sizeof *note + note->n_namesz);
    if (note->n_type == NT_GNU_BUILD_ID) return {contents, note->n_descsz};
    next = contents + padded(note->n_descsz);
  }
  return {};
}

uintptr_t DynamicValue(const link_map& object, Elf64_Sxword tag) {
  for (const Elf64_Dyn* entry = object.l_ld; entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == tag) return entry->d_un.d_val;
  }
  // A missing tag gives 0, so without DT_RELASZ the list of relocations is empty and no symbol is
  // read.
  return 0;
}

bool IsOurs(std::string_view mangledName) {
  // C++ mangling puts a name's length before it, so "N3zul" begins a nested name in namespace zul.
  return mangledName.find("CZul") != std::string_view::npos || mangledName.find("N3zul") != std::string_view::npos;
}

}  // namespace

bool LibraryIsAtItsAddress() {
  for (const Elf64_Phdr& segment : Segments()) {
    // Loadable segments are listed by ascending address, so the first one decides. A library
    // linked at 0 and loaded elsewhere gives false.
    if (segment.p_type == PT_LOAD) return segment.p_vaddr == LoadAddress();
  }
  return false;
}

std::string_view LibraryBuildId() {
  for (const Elf64_Phdr& segment : Segments()) {
    if (segment.p_type != PT_NOTE) continue;
    if (const std::string_view id = FindBuildId(segment); !id.empty()) return id;
  }
  return {};
}

std::optional<std::string> SymbolCopiedByProgram() {
  link_map* program = nullptr;
  if (dlinfo(dlopen(nullptr, RTLD_LAZY), RTLD_DI_LINKMAP, &program) != 0) return std::nullopt;
  const std::span relocations(reinterpret_cast<const Elf64_Rela*>(DynamicValue(*program, DT_RELA)),
                              DynamicValue(*program, DT_RELASZ) / sizeof(Elf64_Rela));
  const auto* symbols = reinterpret_cast<const Elf64_Sym*>(DynamicValue(*program, DT_SYMTAB));
  const auto* names = reinterpret_cast<const char*>(DynamicValue(*program, DT_STRTAB));
  for (const Elf64_Rela& relocation : relocations) {
    // A copy relocation gives the program its own copy of a library variable, with the size known
    // when the program was linked.
    if (ELF64_R_TYPE(relocation.r_info) != kCopyRelocation) continue;
    const char* name = names + symbols[ELF64_R_SYM(relocation.r_info)].st_name;
    if (IsOurs(name)) return name;
  }
  return std::nullopt;
}

}  // namespace zul
