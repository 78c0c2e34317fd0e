#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NPFontDraw.h"
#include "NPGUIControlOf.h"
#include "NPGUILabel.h"

// A label holding prepared texts, each with its own language key and
// drawing style, that shows the one selected by an index. Its font and
// size still come from the label's lists.
class NPGUILabelCondition : public NPGUIControlOf<NPGUILabelCondition, NPGUILabel>
{
    NP_DECLARE_RTTI
public:
    static constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

    struct RenderText
    {
        std::wstring m_strText;
        std::string m_strTextKey;
        NPFontDraw m_TextDraw;

        template <class V>
        static void Properties(V& v)
        {
            v(NPGUIKey::Text, &RenderText::m_strText);
            v(NPGUIKey::TextKey, &RenderText::m_strTextKey);
            v(NPGUIKey::TextDraw, &RenderText::m_TextDraw);
        }
    };

    explicit NPGUILabelCondition(NPGUIWindow* window = nullptr) : NPGUIControlOf(window) {}

    // Redraws only when the index changes; an index past the texts shows
    // nothing.
    virtual void SetIndex(unsigned long index);
    uint32_t GetIndex() const { return m_uIndex; }
    // Replaces the prepared text at `index`; nothing for an index past the
    // list.
    void SetRenderText(unsigned long index, const RenderText& text);

    void Retext() override;
    void RenderFore() override;
    NPRect GetShownTextRectAbs() override;
    NPFontInfo GetRealFontInfo() const override;
    NPFontDraw GetRealFontDraw() override;

    uint32_t m_uIndex = kNoIndex;
    std::vector<RenderText> m_RenderTextList;

    template <class V>
    static void Properties(V& v)
    {
        v(NPGUIKey::Index, &NPGUILabelCondition::m_uIndex);
        v({NPGUIKey::RenderTextList, NPGUIKey::RenderText}, &NPGUILabelCondition::m_RenderTextList);
    }

protected:
    // The selected text's style, or the default when nothing is selected.
    const NPFontDraw& SelectedDraw() const;
};
