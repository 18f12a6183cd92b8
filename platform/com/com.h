// The COM layer in one include: types, interfaces, error info, type descriptions, the
// table-driven IDispatch, connection points, server helpers and object creation.
// See docs/com-layer.md for how a control is written on it.
#pragma once

#include "platform/com/base.h"
#include "platform/com/client.h"
#include "platform/com/connection.h"
#include "platform/com/dispatch.h"
#include "platform/com/errorinfo.h"
#include "platform/com/interfaces.h"
#include "platform/com/server.h"
#include "platform/com/typelib.h"
#include "platform/com/variant.h"
