// The program-state slot of Node, defined here beside the programs.
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/scene/Node.h"

namespace eng {

void Node::setGLProgramState(GLProgramState* state) {
    _glProgramStateHolder.reset(state);
    _glProgramState = state;
}

void Node::setGLProgram(GLProgram* program) {
    setGLProgramState(program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr);
}

GLProgram* Node::getGLProgram() const { return _glProgramState ? _glProgramState->getGLProgram() : nullptr; }

} // namespace eng
