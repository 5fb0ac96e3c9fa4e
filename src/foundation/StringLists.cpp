#include <zul/foundation/CZulIString.h>

#include "foundation/CZulListRep.h"

template <>
const CZulClassInfo CZulListRep<CZulString>::kClassInfo = Register("CZulListRep_CZulString");
template class CZulList<CZulString>;

template <>
const CZulClassInfo CZulListRep<CZulIString>::kClassInfo = Register("CZulListRep_CZulIString");
template class CZulList<CZulIString>;
