#include "objects/MemoryBlobRep.h"

CZulMemoryBlobRep::CZulMemoryBlobRep() = default;

CZulMemoryBlobRep::CZulMemoryBlobRep(const CZulMemoryBlobRep& other)
    : CZulRepT(other), m_Contents(other.m_Contents), m_Valid(other.m_Valid) {}

CZulMemoryBlobRep::~CZulMemoryBlobRep() = default;

int CZulMemoryBlobRep::get_size() const { return CZulBlobRep::get_size() + m_Contents.get_size(); }
