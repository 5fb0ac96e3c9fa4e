// Shows where an instance keeps its settings, and changes one.

#include <iostream>

#include <zul/zul.h>

int main() {
  try {
    const CZulRegistry::Key port = CZulRegistry::GetHKEY(CZulRegistry::TCPIPPortNumber);
    CZulRegistry::Set(CZulRegistry::TCPIPPortNumber, 14920);
    std::cout << port.name.ToUtf8() << " is now " << CZulRegistry::Get(CZulRegistry::TCPIPPortNumber)
              << " for every process, and in " << port.file.ToUtf8() << "\n";
  } catch (const CZulException& exception) {
    exception.ShowMessage();
    return 1;
  }
}
