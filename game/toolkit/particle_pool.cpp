#include "toolkit/particle_pool.h"

namespace varno {

void ParticlePool::Init(double spin, double fade, int64_t life, double size, double ax,
                        double ay, int64_t num) {
  this->spin = spin;
  this->fade = fade;
  this->life = life;
  this->size = size;
  this->ax = ax;
  this->ay = ay;
  this->num = num;
  // Everything a particle needs is made here, so spawning and updating allocate nothing.
  alive = new ArrayOf<bool>(num);
  time = new ArrayOf<int64_t>(num);
  bodies = new RefArray<Body>(num);
  alpha = new ArrayOf<double>(num);
  for (int64_t i = 0; i < num; ++i) {
    (*alive)[i] = false;
    (*time)[i] = 0;
    Ref<Body> body = new Body;
    body->Init();
    (*bodies)[i] = body;
    (*alpha)[i] = 1.0;
  }
}

double ParticlePool::GetSize() { return size; }
int64_t ParticlePool::GetNum() { return num; }

void ParticlePool::Spawn(double x, double y) {
  for (int64_t i = 0; i < num; ++i) {
    if ((*alive)[i]) continue;
    // The body keeps the move vector and heading of its previous life.
    (*alive)[i] = true;
    (*time)[i] = 0;
    (*bodies)[i]->SetPos(x, y);
    (*alpha)[i] = 1.0;
    return;
  }
}

bool ParticlePool::ChkAlive(int64_t i) { return (*alive)[i]; }
int64_t ParticlePool::GetTime(int64_t i) { return (*time)[i]; }
double ParticlePool::GetX(int64_t i) { return (*bodies)[i]->GetX(); }
double ParticlePool::GetY(int64_t i) { return (*bodies)[i]->GetY(); }
double ParticlePool::GetAngle(int64_t i) { return (*bodies)[i]->GetAngle(); }
double ParticlePool::GetAlpha(int64_t i) { return (*alpha)[i]; }

void ParticlePool::Update() {
  for (int64_t i = 0; i < num; ++i) {
    if (!(*alive)[i]) continue;
    // The time is tested before it is raised: a particle lives through life + 1 updates.
    if (life < (*time)[i]) {
      (*alive)[i] = false;
      continue;
    }
    (*time)[i] += 1;
    Body& body = *(*bodies)[i];
    body.AddAngle(spin);
    (*alpha)[i] = (*alpha)[i] - fade;
    body.AddMove(ax, ay);
    body.Step();
  }
}

}  // namespace varno
