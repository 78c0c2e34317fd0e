#pragma once

#include <type_traits>

namespace Lumora {

// One object a lower part of the game calls and an upper part installs: the
// game's one way for a lower floor to ask or tell an upper one.
//
//     class QuietSocialPages;
//     class SocialPages : public InstalledPort<SocialPages, QuietSocialPages> { ...pure operations... };
//     class QuietSocialPages final : public SocialPages { ...the answers of nothing installed... };
//
// A port's operations are pure, so a class that answers it and leaves one
// out does not compile; what is answered while nothing is installed is the
// quiet class's, a class of its own beside the port. Get() is never null.
// Install null to go back to the quiet object; the caller keeps ownership
// and uninstalls before destroying its object. The game installs its
// answers in one table (game/Game/GamePorts.cpp).
template <class Port, class Quiet>
class InstalledPort
{
public:
    static Port& Get()
    {
        static_assert(std::is_base_of_v<Port, Quiet>, "a port's quiet object answers the port");
        Port* installed = Slot();
        if (installed != nullptr)
            return *installed;
        static Quiet quiet;
        return quiet;
    }
    static void Install(Port* port) { Slot() = port; }
    // The installed object, or null while the quiet one answers.
    static Port* Installed() { return Slot(); }

protected:
    InstalledPort() = default;
    ~InstalledPort() = default;

private:
    static Port*& Slot()
    {
        static Port* installed = nullptr;
        return installed;
    }
};

} // namespace Lumora
