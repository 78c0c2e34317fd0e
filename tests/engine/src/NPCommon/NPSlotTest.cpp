/*
 * Checks that a callback bound to an object and a member function can be invoked through its base
 * type. Each call appends to one log in the receiver, so a single comparison proves the target,
 * the arguments and the order of calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "NPMemberSlot2.h"
#include "NPMemberSlot3.h"

namespace {

struct Page
{
    void OnSuccess(unsigned char* data, unsigned int length, unsigned int sequence)
    {
        // The length bounds the copy because the body carries no terminating zero.
        log += "ok:" + std::string(reinterpret_cast<char*>(data), length) + ":" + std::to_string(sequence);
    }
    void OnFailure(int code, unsigned int sequence)
    {
        log += "fail:" + std::to_string(code) + ":" + std::to_string(sequence);
    }
    std::string log;
};

} // namespace

TEST(NPMemberSlot, InvokeCallsTheBoundMemberThroughTheBaseAndAnswersItsObject)
{
    Page page;
    std::unique_ptr<NPSlotBase3<unsigned char*, unsigned int, unsigned int>> success(
        new NPMemberSlot3<Page, unsigned char*, unsigned int, unsigned int>(&page, &Page::OnSuccess));
    std::unique_ptr<NPSlotBase2<int, unsigned int>> failure(
        new NPMemberSlot2<Page, int, unsigned int>(&page, &Page::OnFailure));

    unsigned char body[] = {'h', 'i'};
    success->Invoke(body, 2, 7);
    failure->Invoke(10001, 8);
    EXPECT_EQ(page.log, "ok:hi:7fail:10001:8");
    // GetThis reports the bound receiver, not the slot.
    EXPECT_EQ(success->GetThis(), &page);
    EXPECT_EQ(failure->GetThis(), &page);
}
