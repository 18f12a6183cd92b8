// The static type library of Pagina. See Pagina_TLB.h.
#include "designer/Pagina_TLB.h"

namespace pagina::com {

using namespace ts::com;

namespace {

// Each pair gives an enumerator's name and number exactly as Pagina_TLB.h declares it. The border,
// print-scale, mouse-button and direction tables mirror C++ enums there, so a renumbering in one
// place leaves the type library and the header disagreeing unless it is repeated in the other.
constexpr EnumValue kBorderValues[] = {
    {"afbNone", 0}, {"afbSingle", 1}, {"afbSunken", 2}, {"afbRaised", 3}};
constexpr EnumValue kPrintScaleValues[] = {
    {"poNone", 0}, {"poProportional", 1}, {"poPrintToFit", 2}};
constexpr EnumValue kMouseButtonValues[] = {{"mbLeft", 0}, {"mbRight", 1}, {"mbMiddle", 2}};
// Area types, alignments and orientations have no C++ enum in the header. The interface passes
// them as plain 32-bit values carrying the model's numbers, and these three tables give them names
// in the type library.
constexpr EnumValue kAreaTypeValues[] = {{"atText", 0}, {"atMultiLineText", 1}, {"atSplitText", 2}};
constexpr EnumValue kAlignValues[] = {{"alLeft", 0}, {"alRight", 1}, {"alCenter", 2}};
constexpr EnumValue kOrientationValues[] = {{"otPortait", 0}, {"otLandscape", 1}};
constexpr EnumValue kDirectionValues[] = {{"dtLeft", 0},    {"dtRight", 1},    {"dtUp", 2},
                                          {"dtDown", 3},    {"dtLeftUp", 4},   {"dtLeftDown", 5},
                                          {"dtRightUp", 6}, {"dtRightDown", 7}};

// Each enumeration description joins a type name, a fixed GUID parsed by MakeGuid and the value
// table above. All seven are listed in kEnums so the library description reaches them.
const EnumDesc kBorderStyle{"TxActiveFormBorderStyle",
                            MakeGuid("{942794EB-56C6-4B17-B5C4-2049C6342B10}"), nullptr,
                            kBorderValues};
const EnumDesc kPrintScale{"TxPrintScale", MakeGuid("{A117546F-EC3C-48DE-B165-F2F857121608}"),
                           nullptr, kPrintScaleValues};
const EnumDesc kMouseButton{"TxMouseButton", MakeGuid("{AB37D49E-363B-4ECC-A7CF-82941346C7EE}"),
                            nullptr, kMouseButtonValues};
const EnumDesc kAreaType{"TxAreaType", MakeGuid("{52FA4962-88C9-4510-8A9E-CF2ED170F66E}"), nullptr,
                         kAreaTypeValues};
const EnumDesc kAlign{"TxAlign", MakeGuid("{FEA5C53F-7916-47A3-B5D1-9C8330B19DF2}"), nullptr,
                      kAlignValues};
const EnumDesc kOrientation{"TxOrientation", MakeGuid("{CC22E564-BACA-408A-9127-19A02B721DD8}"),
                            nullptr, kOrientationValues};
const EnumDesc kDirection{"TxDirection", MakeGuid("{67C94BB8-C22C-4E8F-92DF-33F174D55A8A}"),
                          nullptr, kDirectionValues};

// Fields follow the order of the packed TxArea struct and take their offsets from it with
// offsetof. On a 64-bit build ID is at 0, Desc at 8, AreaType at 16 and IsAutoWrap at 4*8+58 = 90,
// the same offsets the header's static_asserts pin.
const FieldDesc kTxAreaFields[] = {
    {"ID", kBstr, offsetof(TxArea, ID)},
    {"Desc", kBstr, offsetof(TxArea, Desc)},
    {"AreaType", EnumType(kAreaType), offsetof(TxArea, AreaType)},
    {"Align", EnumType(kAlign), offsetof(TxArea, Align)},
    {"WordsPerLine", kLong, offsetof(TxArea, WordsPerLine)},
    {"LineCount", kLong, offsetof(TxArea, LineCount)},
    {"Left", kDouble, offsetof(TxArea, Left)},
    {"Top", kDouble, offsetof(TxArea, Top)},
    {"Width", kDouble, offsetof(TxArea, Width)},
    {"Height", kDouble, offsetof(TxArea, Height)},
    {"Value", kBstr, offsetof(TxArea, Value)},
    {"SplitCount", kLong, offsetof(TxArea, SplitCount)},
    {"IsPrint", kBool, offsetof(TxArea, IsPrint)},
    {"FontName", kBstr, offsetof(TxArea, FontName)},
    {"MaxFontSize", kLong, offsetof(TxArea, MaxFontSize)},
    {"IsAutoWrap", kBool, offsetof(TxArea, IsAutoWrap)},
};

// A record type used by value for SelectedArea's get result and put parameter. Only the address of
// TxAreaDesc is taken, and the header's extern declaration makes that address usable before the
// definition further down.
const TypeRef kAreaRecord{VT_RECORD, nullptr, &TxAreaDesc, nullptr};

// Parameters are listed in the order of the matching vtable method's arguments. Print takes the
// four of PrintOffset plus Align.
const ParamDesc pPrint[] = {{"PrinterName", kBstr},
                            {"OffsetH", kDouble},
                            {"OffsetV", kDouble},
                            {"Orientation", EnumType(kOrientation)},
                            {"Align", EnumType(kAlign)}};
const ParamDesc pFileName[] = {{"FileName", kBstr}};
const ParamDesc pBorder[] = {{"Value", EnumType(kBorderStyle)}};
const ParamDesc pArea[] = {{"Value", kAreaRecord}};
const ParamDesc pSetValue[] = {{"ID", kBstr}, {"Value", kBstr}};
const ParamDesc pPrintOffset[] = {{"PrinterName", kBstr},
                                  {"OffsetH", kDouble},
                                  {"OffsetV", kDouble},
                                  {"Orientation", EnumType(kOrientation)}};
const ParamDesc pId[] = {{"ID", kBstr}};
// The single-value lists are shared. pBstrValue, pBoolValue, pDoubleValue and pLongValue serve
// every property put of their type, and pDoubleValue also serves SetSelectedHeight and
// SetSelectedWidth.
const ParamDesc pBstrValue[] = {{"Value", kBstr}};
const ParamDesc pBoolValue[] = {{"Value", kBool}};
const ParamDesc pFileKey[] = {{"FileName", kBstr}, {"Key", kBstr}};
const ParamDesc pDoubleValue[] = {{"Value", kDouble}};
const ParamDesc pLongValue[] = {{"Value", kLong}};
// MoveAllArea and MoveSelectedArea share this list: a TxDirection followed by a double.
const ParamDesc pMove[] = {{"Direction", EnumType(kDirection)}, {"Value", kDouble}};
const ParamDesc pPrinter[] = {{"PrinterName", kBstr}};
const ParamDesc pAutoWrap[] = {{"ID", kBstr}, {"Flag", kBool}};
const ParamDesc pDirection[] = {{"Direction", EnumType(kDirection)}};

// An empty span for members without parameters: every property get, the paint method and all
// events but OnKeyPress.
constexpr std::span<const ParamDesc> kNone{};
using MK = MemberKind;

// One row per vtable method, in the slot order of IPrintedFormX. A property has a PropertyGet row
// with no parameters and a result type, then a PropertyPut row with one parameter, both under the
// same DISPID. DISPIDs do not follow row order: Print, first here, is 206.
const MemberDesc kMembers[] = {
    {dispPrint, "Print", MK::Method, pPrint},
    {dispLoadFromXmlFile, "LoadFromXmlFile", MK::Method, pFileName},
    {dispSaveToXmlFile, "SaveToXmlFile", MK::Method, pFileName},
    {dispAxBorderStyle, "AxBorderStyle", MK::PropertyGet, kNone, EnumType(kBorderStyle)},
    {dispAxBorderStyle, "AxBorderStyle", MK::PropertyPut, pBorder},
    {dispSelectedArea, "SelectedArea", MK::PropertyGet, kNone, kAreaRecord},
    {dispSelectedArea, "SelectedArea", MK::PropertyPut, pArea},
    {dispSetValue, "SetValue", MK::Method, pSetValue},
    {dispPrintOffset, "PrintOffset", MK::Method, pPrintOffset},
    {dispSelectArea, "SelectArea", MK::Method, pId},
    {dispAreaList, "AreaList", MK::PropertyGet, kNone, kBstr},
    {dispAreaList, "AreaList", MK::PropertyPut, pBstrValue},
    {dispIsDrawBack, "isDrawBack", MK::PropertyGet, kNone, kBool},
    {dispIsDrawBack, "isDrawBack", MK::PropertyPut, pBoolValue},
    {dispIsPrintBack, "isPrintBack", MK::PropertyGet, kNone, kBool},
    {dispIsPrintBack, "isPrintBack", MK::PropertyPut, pBoolValue},
    {dispPaint, "paint", MK::Method, kNone},
    {dispSaveTemplate, "SaveTemplate", MK::Method, pFileKey},
    {dispLoadTemplate, "LoadTemplate", MK::Method, pFileKey},
    {dispTicketlWidth, "TicketlWidth", MK::PropertyGet, kNone, kDouble},
    {dispTicketlWidth, "TicketlWidth", MK::PropertyPut, pDoubleValue},
    {dispTicketHeight, "TicketHeight", MK::PropertyGet, kNone, kDouble},
    {dispTicketHeight, "TicketHeight", MK::PropertyPut, pDoubleValue},
    {dispFontName, "FontName", MK::PropertyGet, kNone, kBstr},
    {dispFontName, "FontName", MK::PropertyPut, pBstrValue},
    {dispFontSize, "FontSize", MK::PropertyGet, kNone, kLong},
    {dispFontSize, "FontSize", MK::PropertyPut, pLongValue},
    {dispMoveAllArea, "MoveAllArea", MK::Method, pMove},
    {dispMoveSelectedArea, "MoveSelectedArea", MK::Method, pMove},
    {dispSelectCount, "SelectCount", MK::PropertyGet, kNone, kLong},
    {dispSelectCount, "SelectCount", MK::PropertyPut, pLongValue},
    {dispSetPrinter, "SetPrinter", MK::Method, pPrinter},
    {dispCanModify, "CanModify", MK::PropertyGet, kNone, kBool},
    {dispCanModify, "CanModify", MK::PropertyPut, pBoolValue},
    {dispSetAutoWrap, "SetAutoWrap", MK::Method, pAutoWrap},
    {dispSetSelectedAlign, "SetSelectedAlign", MK::Method, pDirection},
    {dispSetSelectedHeight, "SetSelectedHeight", MK::Method, pDoubleValue},
    {dispSetSelectedWidth, "SetSelectedWidth", MK::Method, pDoubleValue},
};

// OnKeyPress's key is a 16-bit short flagged InOut, the only parameter in this file that carries a
// flag.
const ParamDesc pKey[] = {{"Key", kShort, ParamFlags::InOut}};
// The event interface is dispatch-only, and the header declares only its DISPIDs, so events reach
// a sink through IDispatch by number. The numbers 201 to 209 also appear in IPrintedFormX, since
// DISPIDs are looked up per interface.
const MemberDesc kEvents[] = {
    {dispOnActivate, "OnActivate", MK::Method, kNone},
    {dispOnClick, "OnClick", MK::Method, kNone},
    {dispOnCreate, "OnCreate", MK::Method, kNone},
    {dispOnDblClick, "OnDblClick", MK::Method, kNone},
    {dispOnDestroy, "OnDestroy", MK::Method, kNone},
    {dispOnDeactivate, "OnDeactivate", MK::Method, kNone},
    {dispOnKeyPress, "OnKeyPress", MK::Method, pKey},
    {dispOnPaint, "OnPaint", MK::Method, kNone},
    {dispOnSelectedChange, "OnSelectedChange", MK::Method, kNone},
};

// The library's tables: seven enumerations, one record, the two interfaces and one coclass. Each
// is held by the address of an object defined in this file.
const EnumDesc* const kEnums[] = {&kBorderStyle, &kPrintScale,  &kMouseButton, &kAreaType,
                                  &kAlign,       &kOrientation, &kDirection};
const RecordDesc* const kRecords[] = {&TxAreaDesc};
const InterfaceDesc* const kInterfaces[] = {&IPrintedFormXDesc, &IPrintedFormXEventsDesc};
const CoClassDesc* const kClasses[] = {&PrintedFormXClass};

}  // namespace

// TxAreaDesc and the descriptions after it sit outside the unnamed namespace because the header
// declares them extern for other files. The record's size is sizeof(TxArea): 76 bytes on 32-bit
// builds and 92 on 64-bit ones.
const RecordDesc TxAreaDesc{"TxArea", GUID_TxArea, nullptr, sizeof(TxArea), kTxAreaFields, 1};

// Flagged dual and OLE automation, so the members of kMembers are reachable both through the
// vtable and through IDispatch.
const InterfaceDesc IPrintedFormXDesc{"IPrintedFormX", IID_IPrintedFormX,
                                      "Dispatch interface for PrintedFormX Control",
                                      kDual | kOleAutomation, kMembers};

const InterfaceDesc IPrintedFormXEventsDesc{"IPrintedFormXEvents", DIID_IPrintedFormXEvents,
                                            "Events interface for PrintedFormX Control",
                                            kDispatchOnly, kEvents};

// Ties the control's CLSID and ProgID to IPrintedFormX and its event interface, apartment
// threading and the OLEMISC bits of kMiscStatus. It points back at PaginaLibrary, which in turn
// lists it through kClasses; only addresses are used, so the cycle needs no initialization order.
const CoClassDesc PrintedFormXClass{"PrintedFormX",
                                    CLSID_PrintedFormX,
                                    "PrintedFormX Control",
                                    kProgId,
                                    &IPrintedFormXDesc,
                                    &IPrintedFormXEventsDesc,
                                    kCreatable | kControl,
                                    "Apartment",
                                    kMiscStatus,
                                    &PaginaLibrary};

// Gathers the enumeration, record, interface and class tables under LIBID_Pagina with the library
// name and its help text.
const TypeLibraryDesc PaginaLibrary{"Pagina", LIBID_Pagina, 1,       1, 0, "Pagina Library", kEnums,
                                    kRecords, kInterfaces,  kClasses};

}  // namespace pagina::com
