#pragma once

#include <cstdint>
#include <vector>

#include "PageWrapper.h"
#include "QAUIImp.h"

namespace Lumora {

// The help (questions and answers) page's entity component (page type 20),
// opened over its calling window with its show animation; the opening call
// goes on to the page's InitQAUI.
class QAUI : public PageWrapper<QAUI, QAUIImp, PT_QA>
{
public:
    struct QAData
    {
        int32_t index = 0;
        bool open = false;
    };
    // Questions of the help page.
    static constexpr int QA_RULES_NUM = 7;
    static const Vezaz::RTTI sRTTI;

    void OnFinalize() override;
    void InitQAUI(NPGUIWindow* parent, bool flag);
    void RemoveSelf();
    void Exit() { RemoveSelf(); }

    const std::vector<QAData>& GetQuestions() const { return m_Questions; }

private:
    std::vector<QAData> m_Questions;
};

} // namespace Lumora
