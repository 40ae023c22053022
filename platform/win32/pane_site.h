// The WebBrowser control's site in our window: client site, in-place site
// and frame, and the sink of its events (DWebBrowserEvents2), in one COM
// object. It answers only for what it implements: ambient properties it has
// none of are DISP_E_MEMBERNOTFOUND, so the control keeps its own defaults.
#pragma once

#include <exdisp.h>
#include <ocidl.h>

#include <cstdint>
#include <string>

#include "platform/win32/win32_api.h"

namespace rediv::platform::win32 {

// The pane the site serves.
class PaneSiteOwner {
 public:
  virtual ~PaneSiteOwner() = default;
  // One event of the control, as it came.
  virtual void site_event(DISPID id, DISPPARAMS* params) = 0;
  // The page asked for a window of its own (a target=_blank link,
  // window.open). That has been cancelled; the address belongs in the pane.
  virtual void open_in_pane(const std::wstring& address) = 0;
};

class PaneSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame, public IDispatch {
 public:
  // With one reference, the caller's.
  PaneSite(PaneSiteOwner* owner, HWND parent, RECT position) : owner_(owner), parent_(parent), position_(position) {}
  // The owner goes; the control may still hold references for a while.
  void detach() { owner_ = nullptr; }
  void set_position(RECT r) { position_ = r; }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** m) override;
  STDMETHODIMP GetContainer(IOleContainer** c) override;
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (both the site's and the frame's)
  STDMETHODIMP GetWindow(HWND* w) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                LPOLEINPLACEFRAMEINFO info) override;
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow / IOleInPlaceFrame: no menus, toolbars or borders.
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IDispatch: the events of DWebBrowserEvents2; the ambient properties the
  // control asks its site for through the same interface.
  STDMETHODIMP GetTypeInfoCount(UINT* n) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** t) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override;

 private:
  ~PaneSite() = default;
  LONG refs_ = 1;
  PaneSiteOwner* owner_;
  HWND parent_;
  RECT position_;
};

// Argument i of an event as the control passed it, by value or by
// reference; rgvarg holds the arguments last first (the last one is 0).
long event_long(const DISPPARAMS* p, UINT i);
std::wstring event_string(const DISPPARAMS* p, UINT i);
IDispatch* event_dispatch(const DISPPARAMS* p, UINT i);

}  // namespace rediv::platform::win32
