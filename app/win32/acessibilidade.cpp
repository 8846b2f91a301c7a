#include "app/win32/acessibilidade.h"

#include <commctrl.h>
#include <oleacc.h>

#include <atomic>

namespace fentravo::win32 {

namespace {

// __uuidof rather than IID_IAccessible: MinGW's import library turns that one into a code thunk.

// The standard accessibility object of the control, but for its own name.
class Nomeado final : public IAccessible {
 public:
  Nomeado(IAccessible* padrao, const std::wstring& nome) : padrao_(padrao), nome_(nome) { padrao_->AddRef(); }
  Nomeado(const Nomeado&) = delete;
  Nomeado& operator=(const Nomeado&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** objeto) override {
    if (!objeto) return E_POINTER;
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IDispatch)) ||
        IsEqualIID(iid, __uuidof(IAccessible))) {
      *objeto = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    return padrao_->QueryInterface(iid, objeto);  // IEnumVARIANT, IOleWindow: the standard object's
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++referencias_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG restantes = --referencias_;
    if (restantes == 0) delete this;
    return restantes;
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT filho, BSTR* nome) override {
    if (filho.vt == VT_I4 && filho.lVal == CHILDID_SELF) {
      if (!nome) return E_POINTER;
      *nome = SysAllocString(nome_.c_str());
      return *nome ? S_OK : E_OUTOFMEMORY;
    }
    return padrao_->get_accName(filho, nome);
  }

  // Everything else is the standard object's.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return padrao_->GetTypeInfoCount(n); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override {
    return padrao_->GetTypeInfo(i, l, t);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l, DISPID* d) override {
    return padrao_->GetIDsOfNames(r, n, c, l, d);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v, EXCEPINFO* e,
                                   UINT* a) override {
    return padrao_->Invoke(d, r, l, f, p, v, e, a);
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override { return padrao_->get_accParent(p); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* n) override { return padrao_->get_accChildCount(n); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** p) override { return padrao_->get_accChild(c, p); }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT c, BSTR* v) override { return padrao_->get_accValue(c, v); }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT c, BSTR* d) override {
    return padrao_->get_accDescription(c, d);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT c, VARIANT* r) override { return padrao_->get_accRole(c, r); }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT c, VARIANT* s) override { return padrao_->get_accState(c, s); }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* h) override { return padrao_->get_accHelp(c, h); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* a, VARIANT c, LONG* t) override {
    return padrao_->get_accHelpTopic(a, c, t);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* k) override {
    return padrao_->get_accKeyboardShortcut(c, k);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* f) override { return padrao_->get_accFocus(f); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* s) override { return padrao_->get_accSelection(s); }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* a) override {
    return padrao_->get_accDefaultAction(c, a);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG f, VARIANT c) override { return padrao_->accSelect(f, c); }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h, VARIANT c) override {
    return padrao_->accLocation(x, y, w, h, c);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG d, VARIANT s, VARIANT* f) override {
    return padrao_->accNavigate(d, s, f);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* c) override { return padrao_->accHitTest(x, y, c); }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override { return padrao_->accDoDefaultAction(c); }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR n) override { return padrao_->put_accName(c, n); }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR v) override { return padrao_->put_accValue(c, v); }

 private:
  ~Nomeado() { padrao_->Release(); }

  IAccessible* padrao_;
  std::wstring nome_;
  std::atomic<ULONG> referencias_{1};
};

LRESULT CALLBACK Subclasse(HWND janela, UINT mensagem, WPARAM w, LPARAM l, UINT_PTR id, DWORD_PTR dado) {
  auto* nome = reinterpret_cast<std::wstring*>(dado);
  if (mensagem == WM_GETOBJECT && static_cast<DWORD>(l) == static_cast<DWORD>(OBJID_CLIENT)) {
    IAccessible* padrao = nullptr;
    if (SUCCEEDED(CreateStdAccessibleObject(janela, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&padrao)))) {
      auto* nomeado = new Nomeado(padrao, *nome);
      padrao->Release();
      const LRESULT resposta = LresultFromObject(__uuidof(IAccessible), w, nomeado);
      nomeado->Release();
      return resposta;
    }
  } else if (mensagem == WM_NCDESTROY) {
    RemoveWindowSubclass(janela, Subclasse, id);
    delete nome;
  }
  return DefSubclassProc(janela, mensagem, w, l);
}

}  // namespace

void DefinirNomeAcessivel(HWND controle, std::wstring nome) {
  auto* guardado = new std::wstring(std::move(nome));
  if (!SetWindowSubclass(controle, Subclasse, 1, reinterpret_cast<DWORD_PTR>(guardado))) delete guardado;
}

}  // namespace fentravo::win32
