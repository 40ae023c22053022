/*
 * Answers the browser control's calls on its host and passes its events on to the pane. An event
 * enters through Invoke, which turns property requests away, settles new-window requests itself
 * and hands the rest to the owner with their arguments untouched. The event_ helpers then read
 * single arguments out of that raw array. Once detach() has cleared owner_, events are still
 * answered but go nowhere, so the control may outlive the pane.
 */
#include "platform/win32/pane_site.h"

#include <exdispid.h>

namespace rediv::platform::win32 {

namespace {

// A variant may only point to another one; the loop follows such links until it meets a value or
// null.
const VARIANT* deref(const VARIANT* v) {
  while (v && V_VT(v) == (VT_BYREF | VT_VARIANT)) v = V_VARIANTREF(v);
  return v;
}

const VARIANT* arg(const DISPPARAMS* p, UINT i) {
  // A missing argument becomes null here, which the readers below turn into 0, an empty string or
  // a null pointer.
  if (!p || !p->rgvarg || i >= p->cArgs) return nullptr;
  return deref(&p->rgvarg[i]);
}

}  // namespace

long event_long(const DISPPARAMS* p, UINT i) {
  const VARIANT* v = arg(p, i);
  if (!v) return 0;
  // The conversion goes into a copy, so the control's own argument stays as it was.
  // VariantChangeType clears its destination first, hence the VariantInit. What cannot be
  // converted reads as 0, just like a missing argument.
  VARIANT tmp;
  VariantInit(&tmp);
  long out = 0;
  if (SUCCEEDED(VariantChangeType(&tmp, const_cast<VARIANT*>(v), 0, VT_I4))) out = V_I4(&tmp);
  VariantClear(&tmp);
  return out;
}

std::wstring event_string(const DISPPARAMS* p, UINT i) {
  const VARIANT* v = arg(p, i);
  if (!v) return {};
  BSTR b = nullptr;
  if (V_VT(v) == VT_BSTR) b = V_BSTR(v);
  if (V_VT(v) == (VT_BYREF | VT_BSTR) && V_BSTRREF(v)) b = *V_BSTRREF(v);
  // A null BSTR is a valid empty string, and SysStringLen keeps text after an embedded zero
  // character.
  return b ? std::wstring(b, SysStringLen(b)) : std::wstring();
}

// The pointer is borrowed from the event's arguments: no reference is added, so a caller that
// keeps it past the event must add one.
IDispatch* event_dispatch(const DISPPARAMS* p, UINT i) {
  const VARIANT* v = arg(p, i);
  if (!v) return nullptr;
  if (V_VT(v) == VT_DISPATCH) return V_DISPATCH(v);
  if (V_VT(v) == (VT_BYREF | VT_DISPATCH) && V_DISPATCHREF(v)) return *V_DISPATCHREF(v);
  return nullptr;
}

STDMETHODIMP PaneSite::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Several bases derive from IUnknown, and COM compares objects by that pointer, so it has to
  // come from the same base on every request.
  if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
    *out = static_cast<IOleClientSite*>(this);
  } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) {
    *out = static_cast<IOleInPlaceSite*>(this);
  } else if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame) {
    *out = static_cast<IOleInPlaceFrame*>(this);
  } else if (riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2) {
    *out = static_cast<IDispatch*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) PaneSite::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

STDMETHODIMP_(ULONG) PaneSite::Release() {
  // The count is kept in a local because the object may be gone by the time it is returned.
  const LONG n = InterlockedDecrement(&refs_);
  if (n == 0) delete this;
  return static_cast<ULONG>(n);
}

STDMETHODIMP PaneSite::GetMoniker(DWORD, DWORD, IMoniker** m) {
  if (m) *m = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP PaneSite::GetContainer(IOleContainer** c) {
  if (c) *c = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP PaneSite::GetWindow(HWND* w) {
  if (!w) return E_POINTER;
  *w = parent_;
  return S_OK;
}

STDMETHODIMP PaneSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos,
                                        LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  if (frame) {
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The frame is handed out as an interface pointer, and the receiver will release it.
    AddRef();
  }
  if (doc) *doc = nullptr;
  if (pos) *pos = position_;
  if (clip && !GetClientRect(parent_, clip)) *clip = position_;
  if (info) {
    info->fMDIApp = FALSE;
    info->hwndFrame = parent_ ? GetAncestor(parent_, GA_ROOT) : nullptr;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
  }
  return S_OK;
}

STDMETHODIMP PaneSite::GetTypeInfoCount(UINT* n) {
  if (!n) return E_POINTER;
  *n = 0;
  return S_OK;
}

STDMETHODIMP PaneSite::GetTypeInfo(UINT, LCID, ITypeInfo** t) {
  if (t) *t = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP PaneSite::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO*, UINT*) {
  // The control's events are methods with positive ids; everything else it
  // asks through this interface is an ambient property (download control,
  // user agent, offline, silent ...), and we set none.
  if (!(flags & DISPATCH_METHOD) || id <= 0) {
    if (result) VariantInit(result);
    return DISP_E_MEMBERNOTFOUND;
  }
  if (id == DISPID_NEWWINDOW3) {
    // NewWindow3(ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl).
    const VARIANT* cancel = params && params->cArgs >= 5 ? &params->rgvarg[3] : nullptr;
    if (cancel && V_VT(cancel) == (VT_BYREF | VT_BOOL) && V_BOOLREF(cancel)) {
      *V_BOOLREF(cancel) = VARIANT_TRUE;
      // Arguments lie in reverse: of five, Cancel is the second and sits at index 3, the address
      // is the last and sits at 0. The request is cancelled even when the address is empty or the
      // owner has gone.
      const std::wstring address = event_string(params, 0);
      if (owner_ && !address.empty()) owner_->open_in_pane(address);
    }
    return S_OK;
  }
  if (owner_) owner_->site_event(id, params);
  return S_OK;
}

}  // namespace rediv::platform::win32
