// The roots of the class tree: TObject (virtual destructor, class name) and TPersistent (Assign).
#pragma once

#include <string>

class TObject {
public:
    virtual ~TObject() = default;
    // The class's own name as the code spells it ("TBitmap"), without namespaces.
    virtual std::string ClassName() const;
};

class TPersistent : public TObject {
public:
    // Copies Source into this object; raises EConvertError when neither side knows how.
    virtual void Assign(const TPersistent* Source);

protected:
    // Called by Assign when this class does not know Source: Dest asks Source to copy itself over.
    virtual void AssignTo(TPersistent* Dest) const;
};

// Frees the object and clears the pointer, so that a second free is harmless.
template <typename T>
void FreeAndNil(T*& p) {
    T* q = p;
    p = nullptr;
    delete q;
}
