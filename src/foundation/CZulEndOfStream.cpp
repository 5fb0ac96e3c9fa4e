#include <zul/foundation/CZulEndOfStream.h>

const CZulClassInfo CZulEndOfStream::classCZulEndOfStream{"CZulEndOfStream",
                                                          []() -> CZulStreamable* { return new CZulEndOfStream; }};

const CZulClassInfo* CZulEndOfStream::GetClassInfo() const { return &classCZulEndOfStream; }
