/*
 * Measures a bounding sphere on the CPU, then uploads the vertices and indices and records their
 * layout in a vertex array, so that a draw needs just that one binding. The destructor deletes all
 * three GL objects, so the context must still be current then.
 */
#include "frontend/GpuMesh.h"

#include <algorithm>
#include <cstddef>

namespace frontend {

namespace {

void Attribute(GLuint index, GLint components, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offset));
}

}  // namespace

GpuMesh::GpuMesh(const MeshData& data) : _data(data), _indexCount(static_cast<GLsizei>(data.indices.size())) {
    if (!data.vertices.empty()) {
        platform::Vec3 low = data.vertices.front().position;
        platform::Vec3 high = low;
        for (const MeshVertex& vertex : data.vertices) {
            low = glm::min(low, vertex.position);
            high = glm::max(high, vertex.position);
        }
        // The middle of the bounding box, not the mean of the vertices; the radius then reaches to
        // the farthest vertex. A unit box around the origin gives about 0.87.
        _boundsCentre = (low + high) * 0.5f;
        for (const MeshVertex& vertex : data.vertices) {
            _boundsRadius = std::max(_boundsRadius, glm::length(vertex.position - _boundsCentre));
        }
    }
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    glGenVertexArrays(1, &_vertexArray);
    glGenBuffers(1, &_vertexBuffer);
    glGenBuffers(1, &_indexBuffer);
    glBindVertexArray(_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it must already be bound here.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    Attribute(0, 3, offsetof(MeshVertex, position));
    Attribute(1, 3, offsetof(MeshVertex, normal));
    Attribute(2, 2, offsetof(MeshVertex, uv));
    // Puts back the caller's array, so that a GlState remembering it stays right when an upload
    // falls within a frame.
    glBindVertexArray(static_cast<GLuint>(bound));
}

GpuMesh::~GpuMesh() {
    glDeleteBuffers(1, &_indexBuffer);
    glDeleteBuffers(1, &_vertexBuffer);
    glDeleteVertexArrays(1, &_vertexArray);
}

}  // namespace frontend
