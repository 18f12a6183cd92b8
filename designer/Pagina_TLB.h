// The COM face of the Pagina library: identifiers, enumerations, the TxArea record, the dual
// interface IPrintedFormX (vtable in slot order), the event interface's DISPIDs, and the
// static type-library description that drives dispatch, registration and `comhost idl`.
// Hosts include this header to call the control through its vtable.
//
// Threading: constant data and declarations only. The control itself is apartment-threaded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/com/interfaces.h"
#include "platform/com/typelib.h"

namespace pagina::com {

using ts::com::BSTR;
using ts::com::CLSID;
using ts::com::DISPID;
using ts::com::DWORD;
using ts::com::GUID;
using ts::com::HRESULT;
using ts::com::IID;
using ts::com::MakeGuid;
using ts::com::VARIANT_BOOL;

// --- identifiers ---
constexpr GUID LIBID_Pagina = MakeGuid("{5D1B7C3A-9E42-4F6B-8A0D-2C7E91B4F356}");
constexpr CLSID CLSID_PrintedFormX = MakeGuid("{788346E8-07D7-42B8-8D68-BBD8D7C6BFE5}");
constexpr IID IID_IPrintedFormX = MakeGuid("{32CC856F-2CFC-40FE-BBCA-15B8DBAF4FA8}");
constexpr IID DIID_IPrintedFormXEvents = MakeGuid("{6AF09BCB-A98D-462C-A4D1-A08C261A0217}");
constexpr GUID GUID_TxArea = MakeGuid("{202C7F58-652C-456E-9DA4-B233DE36F4D1}");
constexpr const char* kProgId = "Pagina.PrintedFormX";
constexpr DWORD kMiscStatus = 0x12000;  // OLEMISC_SIMPLEFRAME | OLEMISC_ACTSLIKELABEL

// --- enumerations of the type library (32-bit at the interface) ---
enum TxActiveFormBorderStyle : int32_t { afbNone = 0, afbSingle = 1, afbSunken = 2, afbRaised = 3 };
enum TxPrintScale : int32_t { poNone = 0, poProportional = 1, poPrintToFit = 2 };
enum TxMouseButton : int32_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };
enum TxDirection : int32_t {
  dtLeft = 0,
  dtRight = 1,
  dtUp = 2,
  dtDown = 3,
  dtLeftUp = 4,
  dtLeftDown = 5,
  dtRightUp = 6,
  dtRightDown = 7
};
// TxAreaType, TxAlign and TxOrientation cross the interface as 32-bit values carrying the
// numbers of the model's enumerations (atText, alLeft, otPortait, ...).

// --- the record that carries one area across the interface ---
// Field order and packing are fixed; BSTR fields are pointer sized, so the record is 76
// bytes on 32-bit builds and 92 on 64-bit ones. The receiver of a record owns its BSTRs.
#pragma pack(push, 1)
struct TxArea {
  BSTR ID;
  BSTR Desc;
  int32_t AreaType;  // TxAreaType
  int32_t Align;     // TxAlign
  int32_t WordsPerLine;
  int32_t LineCount;
  double Left;
  double Top;
  double Width;
  double Height;
  BSTR Value;
  int32_t SplitCount;
  VARIANT_BOOL IsPrint;
  BSTR FontName;
  int32_t MaxFontSize;
  VARIANT_BOOL IsAutoWrap;
};
#pragma pack(pop)

constexpr size_t kPtr = sizeof(void*);
static_assert(offsetof(TxArea, ID) == 0);
static_assert(offsetof(TxArea, Desc) == kPtr);
static_assert(offsetof(TxArea, AreaType) == 2 * kPtr);
static_assert(offsetof(TxArea, Align) == 2 * kPtr + 4);
static_assert(offsetof(TxArea, WordsPerLine) == 2 * kPtr + 8);
static_assert(offsetof(TxArea, LineCount) == 2 * kPtr + 12);
static_assert(offsetof(TxArea, Left) == 2 * kPtr + 16);
static_assert(offsetof(TxArea, Top) == 2 * kPtr + 24);
static_assert(offsetof(TxArea, Width) == 2 * kPtr + 32);
static_assert(offsetof(TxArea, Height) == 2 * kPtr + 40);
static_assert(offsetof(TxArea, Value) == 2 * kPtr + 48);
static_assert(offsetof(TxArea, SplitCount) == 3 * kPtr + 48);
static_assert(offsetof(TxArea, IsPrint) == 3 * kPtr + 52);
static_assert(offsetof(TxArea, FontName) == 3 * kPtr + 54);
static_assert(offsetof(TxArea, MaxFontSize) == 4 * kPtr + 54);
static_assert(offsetof(TxArea, IsAutoWrap) == 4 * kPtr + 58);
static_assert(sizeof(TxArea) == 4 * kPtr + 60);
static_assert(kPtr != 4 || sizeof(TxArea) == 76, "the 32-bit record is 76 bytes");
static_assert(kPtr != 8 || sizeof(TxArea) == 92, "the 64-bit record is 92 bytes");

// --- dispatch identifiers ---
enum PrintedFormXDispId : DISPID {
  dispSelectedArea = 201,
  dispSetValue = 202,
  dispPrintOffset = 203,
  dispAxBorderStyle = 204,
  dispMoveAllArea = 205,
  dispPrint = 206,
  dispLoadFromXmlFile = 207,
  dispSaveToXmlFile = 208,
  dispMoveSelectedArea = 209,
  dispSelectCount = 210,
  dispSelectArea = 211,
  dispAreaList = 212,
  dispIsDrawBack = 213,
  dispIsPrintBack = 214,
  dispPaint = 215,
  dispSaveTemplate = 216,
  dispLoadTemplate = 217,
  dispTicketlWidth = 218,
  dispTicketHeight = 219,
  dispFontName = 220,
  dispFontSize = 221,
  dispSetPrinter = 222,
  dispCanModify = 224,
  dispSetAutoWrap = 225,
  dispSetSelectedAlign = 226,
  dispSetSelectedHeight = 227,
  dispSetSelectedWidth = 228,
};
enum PrintedFormXEventDispId : DISPID {
  dispOnActivate = 201,
  dispOnClick = 202,
  dispOnCreate = 203,
  dispOnDblClick = 204,
  dispOnDestroy = 205,
  dispOnDeactivate = 206,
  dispOnKeyPress = 207,
  dispOnPaint = 208,
  dispOnSelectedChange = 209,
};

// --- the dual interface, members in slot order after IDispatch's ---
// Strings in are borrowed; strings and records out belong to the caller.
struct IPrintedFormX : ts::com::IDispatch {
  virtual HRESULT Print(BSTR PrinterName, double OffsetH, double OffsetV, int32_t Orientation,
                        int32_t Align) = 0;
  virtual HRESULT LoadFromXmlFile(BSTR FileName) = 0;
  virtual HRESULT SaveToXmlFile(BSTR FileName) = 0;
  virtual HRESULT get_AxBorderStyle(TxActiveFormBorderStyle* Value) = 0;
  virtual HRESULT put_AxBorderStyle(TxActiveFormBorderStyle Value) = 0;
  virtual HRESULT get_SelectedArea(TxArea* Value) = 0;
  virtual HRESULT put_SelectedArea(TxArea Value) = 0;
  virtual HRESULT SetValue(BSTR ID, BSTR Value) = 0;
  virtual HRESULT PrintOffset(BSTR PrinterName, double OffsetH, double OffsetV,
                              int32_t Orientation) = 0;
  virtual HRESULT SelectArea(BSTR ID) = 0;
  virtual HRESULT get_AreaList(BSTR* Value) = 0;
  virtual HRESULT put_AreaList(BSTR Value) = 0;
  virtual HRESULT get_isDrawBack(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_isDrawBack(VARIANT_BOOL Value) = 0;
  virtual HRESULT get_isPrintBack(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_isPrintBack(VARIANT_BOOL Value) = 0;
  virtual HRESULT paint() = 0;
  virtual HRESULT SaveTemplate(BSTR FileName, BSTR Key) = 0;
  virtual HRESULT LoadTemplate(BSTR FileName, BSTR Key) = 0;
  virtual HRESULT get_TicketlWidth(double* Value) = 0;
  virtual HRESULT put_TicketlWidth(double Value) = 0;
  virtual HRESULT get_TicketHeight(double* Value) = 0;
  virtual HRESULT put_TicketHeight(double Value) = 0;
  virtual HRESULT get_FontName(BSTR* Value) = 0;
  virtual HRESULT put_FontName(BSTR Value) = 0;
  virtual HRESULT get_FontSize(int32_t* Value) = 0;
  virtual HRESULT put_FontSize(int32_t Value) = 0;
  virtual HRESULT MoveAllArea(TxDirection Direction, double Value) = 0;
  virtual HRESULT MoveSelectedArea(TxDirection Direction, double Value) = 0;
  virtual HRESULT get_SelectCount(int32_t* Value) = 0;
  virtual HRESULT put_SelectCount(int32_t Value) = 0;
  virtual HRESULT SetPrinter(BSTR PrinterName) = 0;
  virtual HRESULT get_CanModify(VARIANT_BOOL* Value) = 0;
  virtual HRESULT put_CanModify(VARIANT_BOOL Value) = 0;
  virtual HRESULT SetAutoWrap(BSTR ID, VARIANT_BOOL Flag) = 0;
  virtual HRESULT SetSelectedAlign(TxDirection Direction) = 0;
  virtual HRESULT SetSelectedHeight(double Value) = 0;
  virtual HRESULT SetSelectedWidth(double Value) = 0;

 protected:
  ~IPrintedFormX() = default;
};

// --- static descriptions ---
extern const ts::com::RecordDesc TxAreaDesc;
extern const ts::com::InterfaceDesc IPrintedFormXDesc;
extern const ts::com::InterfaceDesc IPrintedFormXEventsDesc;
extern const ts::com::CoClassDesc PrintedFormXClass;
extern const ts::com::TypeLibraryDesc PaginaLibrary;

}  // namespace pagina::com
