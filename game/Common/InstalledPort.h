#pragma once

namespace Lumora {

// One object a lower part of the game calls and an upper part installs
// (`class SocialPages : public InstalledPort<SocialPages>`): Get() is never
// null, a quiet Port of the defaults when nothing is installed. Install null
// to go back to the default; the caller keeps ownership and uninstalls
// before destroying its object.
template <class Port>
class InstalledPort
{
public:
    static Port& Get()
    {
        Port* installed = Slot();
        if (installed != nullptr)
            return *installed;
        static Port quiet;
        return quiet;
    }
    static void Install(Port* port) { Slot() = port; }

private:
    static Port*& Slot()
    {
        static Port* installed = nullptr;
        return installed;
    }
};

} // namespace Lumora
