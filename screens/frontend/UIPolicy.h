#pragma once
// The policy screen of the download road and its first-run twin: links to the privacy policy
// and the terms, and Accept. UIPolicy leads on to the resolution choice; UIPolicyFirst only
// publishes OnAcceptPolicy (nothing opens it today). The site address is scene data.
#include "core/ui/BaseUI.h"

#include <string>

namespace Halfday {

class UIPolicyLinks : public BaseUI {
 public:
  template <typename Screen>
  static void DescribeLinkFields(Engine::FieldList<Screen>& f) {
    DescribeBaseFields(f);
    f.Add("_siteUrl", &UIPolicyLinks::_siteUrl);
    f.AddOperation("OpenPolicyURL", &UIPolicyLinks::OpenPolicyURL);
    f.AddOperation("OpenTermsURL", &UIPolicyLinks::OpenTermsURL);
  }

  static constexpr std::string_view PolicyPath = "/privacy-policy-en";
  static constexpr std::string_view TermsPath = "/term-condition-en";

  // The site's address without a trailing "/" (one is dropped).
  std::string _siteUrl;

  // Through the system browser: http and https addresses only, never a shell.
  void OpenPolicyURL();
  void OpenTermsURL();

 private:
  void Open(std::string_view path) const;
};

class UIPolicy : public UIPolicyLinks {
  HALFDAY_COMPONENT(UIPolicy, "Halfday::UIPolicy")

 public:
  static void DescribeFields(Engine::FieldList<UIPolicy>& f) {
    DescribeLinkFields(f);
    f.AddOperation("AcceptPolicy", &UIPolicy::AcceptPolicy);
  }
  // The resolution choice from the pool, then this screen is disposed.
  void AcceptPolicy();
};

class UIPolicyFirst : public UIPolicyLinks {
  HALFDAY_COMPONENT(UIPolicyFirst, "Halfday::UIPolicyFirst")

 public:
  static void DescribeFields(Engine::FieldList<UIPolicyFirst>& f) {
    DescribeLinkFields(f);
    f.AddOperation("AcceptPolicy", &UIPolicyFirst::AcceptPolicy);
  }
  void AcceptPolicy();
};

}  // namespace Halfday
