// The payment-password control `Kadenz` as hosts see it: its identifiers, dispatch ids,
// registration data and resource texts. The control itself lives in libKadenz.so and is
// reached only through the COM layer (CoCreateInstance by ProgID, then IDispatch).
// Constant data only: safe from any thread.
#pragma once

#include "platform/com/base.h"

namespace kadenz {

using ts::com::CLSID;
using ts::com::DISPID;
using ts::com::GUID;
using ts::com::IID;
using ts::com::MakeGuid;

constexpr GUID LIBID_KADENZLib = MakeGuid("{168E83AD-D3AD-4056-A812-A5985CA96712}");
constexpr IID DIID__DKadenz = MakeGuid("{39226C2A-0370-4D46-9B5A-A23A59DB3582}");
constexpr IID DIID__DKadenzEvents = MakeGuid("{59489D3F-2B05-45E5-87B2-B869CCC93815}");
constexpr CLSID CLSID_Kadenz = MakeGuid("{BE9D67E6-2F4B-4E88-926B-9E2CC27AEDAB}");
constexpr CLSID CLSID_KadenzPropPage = MakeGuid("{8535492B-93D7-4E44-A5DD-6F448071828D}");

constexpr const char* kControlProgId = "KADENZ.KadenzCtrl.1";
constexpr const char* kPropPageProgId = "KADENZ.KadenzPropPage.1";

// Dispatch ids of `_DKadenz`.
enum : DISPID {
  dispidRetString = 1,
  dispidZFMM2_CalcZFMM = 2,
  dispidSetParam = 3,
  dispidReadMatchID = 4,
  dispidAboutBox = -552,  // the standard About-box id
};

// OLE misc status: activate when visible, set client site first, inside-out, cannot link
// inside, recompose on resize.
constexpr uint32_t kMiscStatus = 0x20191;
constexpr uint16_t kVersionMajor = 1;
constexpr uint16_t kVersionMinor = 0;
constexpr uint32_t kTypeLibLcid = 0x409;

// Resource texts.
constexpr const char* kTypeLibHelp = "Kadenz ActiveX Control module";
constexpr const char* kDispatchHelp = "Dispatch interface for Kadenz Control";
constexpr const char* kEventsHelp = "Event interface for Kadenz Control";
constexpr const char* kControlTypeName = "Kadenz Control";         // string 1
constexpr const char* kPropPageTypeName = "Kadenz Property Page";  // string 2
constexpr const char* kPropPageCaption = "General";                // string 200
constexpr const char* kAboutCaption = "About Kadenz Control";
constexpr const char* kAboutText = "Kadenz Control, Version 1.0";
constexpr const char* kPropPageText =
    "TODO: Place controls to manipulate properties of Kadenz Control on this dialog.";
constexpr const char* kFileVersion = "1.0.0.1";
constexpr const char* kFileDescription = "Kadenz ActiveX Control Module";
constexpr const char* kInternalName = "Kadenz";
constexpr const char* kOriginalFileName = "Kadenz.OCX";

// The head of `RetString` when a call failed.
constexpr const char* kFailedPasswordHead = "FFFFFFFFFFFFFFFFFFFF";
constexpr const char* kFailedMatchIdHead = "FFFFFFFFFF";

}  // namespace kadenz
