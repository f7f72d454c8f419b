#pragma once

// The whole message catalogue: body structs, builders (Build<Name>) and readers (Read<Name>).
#include "protocol/AdminMessages.h"
#include "protocol/MessageConversion.h"
#include "protocol/SearchMessages.h"
#include "protocol/SessionMessages.h"
#include "protocol/StatusMessages.h"
