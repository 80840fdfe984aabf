#pragma once

namespace dbginfo {

class PaIntegerType;
class PaEnumType;
class PaFloatType;
class PaFixedPointType;
class PaPointerType;
class PaArrayType;
class PaStructType;
class PaUnionType;
class PaFunctionType;
class PaVoidType;
class PaPtrToMemberType;

// Double dispatch over the concrete type handles: PaType::Accept calls the operation for the
// handle's class with the handle.
class PaTypeVisitor {
public:
    virtual void VisitInteger(const PaIntegerType& type) = 0;
    virtual void VisitEnum(const PaEnumType& type) = 0;
    virtual void VisitFloat(const PaFloatType& type) = 0;
    virtual void VisitFixedPoint(const PaFixedPointType& type) = 0;
    virtual void VisitPointer(const PaPointerType& type) = 0;
    virtual void VisitArray(const PaArrayType& type) = 0;
    virtual void VisitStruct(const PaStructType& type) = 0;
    virtual void VisitUnion(const PaUnionType& type) = 0;
    virtual void VisitFunction(const PaFunctionType& type) = 0;
    virtual void VisitVoid(const PaVoidType& type) = 0;
    virtual void VisitPtrToMember(const PaPtrToMemberType& type) = 0;
    virtual ~PaTypeVisitor() = default;
};

// Finds out whether a type is a pointer to member (there is no cast for that kind): every visit
// does nothing but VisitPtrToMember, which keeps the handle.
class PaPtrToMemberDetector : public PaTypeVisitor {
public:
    void VisitInteger(const PaIntegerType&) override {}
    void VisitEnum(const PaEnumType&) override {}
    void VisitFloat(const PaFloatType&) override {}
    void VisitFixedPoint(const PaFixedPointType&) override {}
    void VisitPointer(const PaPointerType&) override {}
    void VisitArray(const PaArrayType&) override {}
    void VisitStruct(const PaStructType&) override {}
    void VisitUnion(const PaUnionType&) override {}
    void VisitFunction(const PaFunctionType&) override {}
    void VisitVoid(const PaVoidType&) override {}
    void VisitPtrToMember(const PaPtrToMemberType& type) override { found_ = &type; }

    const PaPtrToMemberType* Found() const { return found_; }

private:
    const PaPtrToMemberType* found_ = nullptr;
};

}  // namespace dbginfo
